import type { MouseEvent } from 'react';
import { ActionIcon, Badge, Group, Table, Text } from '@mantine/core';
import { Star, Trash2 } from 'lucide-react';
import { notifyFailure, notifySuccess } from '../shared/notify';
import type { CancellationPolicy } from './api';
import { useCancellationPolicies, useDeleteCancellationPolicy, useSetDefaultCancellationPolicy } from './hooks';
import { ListPanel } from './ListPanel';
import { tierLabel } from './tiers';
import { askOnce } from '../shared/askOnce';

const onError = { onError: (error: Error) => notifyFailure(error) };

/** The policies of the scope; the default one cannot be deleted from here. */
export function PoliciesTab({ onNew }: { onNew: () => void }) {
  const policies = useCancellationPolicies();
  const setDefault = useSetDefaultCancellationPolicy();
  const deletePolicy = useDeleteCancellationPolicy();

  const makeDefault = (policy: CancellationPolicy) =>
    setDefault.mutate(policy.id, { onSuccess: () => notifySuccess('Default policy updated.'), ...onError });
  const removePolicy = (press: MouseEvent, policy: CancellationPolicy) => {
    if (askOnce(press, deletePolicy, 'Delete this policy?')) deletePolicy.mutate(policy.id, onError);
  };
  const list = policies.data ?? [];

  return (
    <ListPanel
      action="New policy"
      onAction={onNew}
      loading={policies.isLoading}
      empty={list.length === 0}
      emptyText="No cancellation policies yet."
      headers={['Name', 'Deposit', 'Tiers', 'Default']}
    >
      {list.map((policy) => (
        <Table.Tr key={policy.id}>
          <Table.Td>
            <Text fw={500}>{policy.name}</Text>
          </Table.Td>
          <Table.Td>{`${policy.depositPct}%`}</Table.Td>
          <Table.Td>
            <Group gap={4}>
              {(policy.tiers ?? []).map((tier, index) => (
                <Badge key={index} size="sm" variant="light" color="gray" tt="none">
                  {tierLabel(tier)}
                </Badge>
              ))}
            </Group>
          </Table.Td>
          <Table.Td>{policy.isDefault ? <Badge color="accent">Default</Badge> : null}</Table.Td>
          <Table.Td>
            <Group gap="xs" wrap="nowrap" justify="flex-end">
              {policy.isDefault ? null : (
                <ActionIcon
                  variant="light"
                  color="accent"
                  title="Set as default"
                  aria-label="Set as default"
                  loading={setDefault.isPending}
                  onClick={() => makeDefault(policy)}
                >
                  <Star size={16} />
                </ActionIcon>
              )}
              <ActionIcon
                variant="light"
                color="red"
                title={policy.isDefault ? "Can't delete the default policy" : 'Delete'}
                aria-label={policy.isDefault ? "Can't delete the default policy" : 'Delete'}
                disabled={policy.isDefault}
                loading={deletePolicy.isPending}
                onClick={(press) => removePolicy(press, policy)}
              >
                <Trash2 size={16} />
              </ActionIcon>
            </Group>
          </Table.Td>
        </Table.Tr>
      ))}
    </ListPanel>
  );
}
