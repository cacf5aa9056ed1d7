import { useState, type ReactNode } from 'react';
import { ActionIcon, Badge, Button, Group, Stack, Table, Tabs, Text } from '@mantine/core';
import { Percent, Plus, Star, Tag, Trash2 } from 'lucide-react';
import { useRoomTypes } from '../roomTypes/hooks';
import { DataTable, StatusBadge, TableCard } from '../shared/cards';
import { formatDate } from '../shared/formatDate';
import { formatNumber } from '../shared/formatNumber';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { PageHeader } from '../shared/PageHeader';
import type { CancellationPolicy, RatePlan } from './api';
import {
  useCancellationPolicies,
  useDeleteCancellationPolicy,
  useDeleteRatePlan,
  useRatePlans,
  useSetDefaultCancellationPolicy,
  useUpdateRatePlan,
} from './hooks';
import { NewCancellationPolicyModal } from './NewCancellationPolicyModal';
import { NewRatePlanModal } from './NewRatePlanModal';
import { tierLabel } from './tiers';

type Dialog = null | 'ratePlan' | 'policy';

interface ListPanelProps {
  action: string;
  onAction: () => void;
  loading: boolean;
  empty: boolean;
  emptyText: string;
  /** Head cells in order; the last column of actions has none. */
  headers: string[];
  children: ReactNode;
}

/** A tab's "new" button over its bordered table of records. */
function ListPanel({ action, onAction, loading, empty, emptyText, headers, children }: ListPanelProps) {
  return (
    <Stack>
      <Group justify="flex-end">
        <Button color="accent" leftSection={<Plus size={16} />} onClick={onAction}>
          {action}
        </Button>
      </Group>
      <TableCard loading={loading} empty={empty} emptyText={emptyText}>
        <DataTable>
          <Table.Thead>
            <Table.Tr>
              {headers.map((header) => (
                <Table.Th key={header}>{header}</Table.Th>
              ))}
              <Table.Th />
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>{children}</Table.Tbody>
        </DataTable>
      </TableCard>
    </Stack>
  );
}

export function PricingPage() {
  const [dialog, setDialog] = useState<Dialog>(null);
  // Every list loads as soon as the page shows, whichever tab is open.
  const plans = useRatePlans();
  const roomTypes = useRoomTypes();
  const policies = useCancellationPolicies();
  const updatePlan = useUpdateRatePlan();
  const deletePlan = useDeleteRatePlan();
  const setDefault = useSetDefaultCancellationPolicy();
  const deletePolicy = useDeleteCancellationPolicy();

  const typeName = (id: string) => roomTypes.data?.find((type) => type.id === id)?.name ?? '-';
  const onError = { onError: (error: Error) => notifyFailure(error) };

  const togglePlan = (plan: RatePlan) =>
    updatePlan.mutate({ id: plan.id, input: { isActive: !plan.isActive } }, onError);
  const removePlan = (plan: RatePlan) => {
    if (window.confirm('Delete this rate plan?')) deletePlan.mutate(plan.id, onError);
  };
  const makeDefault = (policy: CancellationPolicy) =>
    setDefault.mutate(policy.id, { onSuccess: () => notifySuccess('Default policy updated.'), ...onError });
  const removePolicy = (policy: CancellationPolicy) => {
    if (window.confirm('Delete this policy?')) deletePolicy.mutate(policy.id, onError);
  };

  const planList = plans.data ?? [];
  const policyList = policies.data ?? [];

  return (
    <Stack gap={20}>
      <PageHeader
        eyebrow="Rates & policies"
        title="Pricing"
        subtitle="Rate plans and cancellation policies for this property."
      />
      <Tabs variant="outline" defaultValue="ratePlans">
        <Tabs.List>
          <Tabs.Tab value="ratePlans" leftSection={<Tag size={16} />}>
            Rate plans
          </Tabs.Tab>
          <Tabs.Tab value="policies" leftSection={<Percent size={16} />}>
            Cancellation policies
          </Tabs.Tab>
        </Tabs.List>

        <Tabs.Panel value="ratePlans" pt="md">
          <ListPanel
            action="New rate plan"
            onAction={() => setDialog('ratePlan')}
            loading={plans.isLoading}
            empty={planList.length === 0}
            emptyText="No rate plans yet."
            headers={['Name', 'Room type', 'Price', 'Valid', 'Status']}
          >
            {planList.map((plan) => (
              <Table.Tr key={plan.id}>
                <Table.Td>
                  <Text fw={500}>{plan.name}</Text>
                </Table.Td>
                <Table.Td>{typeName(plan.roomTypeId)}</Table.Td>
                <Table.Td>{formatNumber(plan.priceOverride)}</Table.Td>
                <Table.Td>
                  <Text size="sm">{formatDate(plan.validFrom)}</Text>
                  <Text size="xs" c="dimmed">{`to ${formatDate(plan.validTo)}`}</Text>
                </Table.Td>
                <Table.Td>
                  <StatusBadge value={plan.isActive ? 'active' : 'inactive'} color={plan.isActive ? 'green' : 'gray'} />
                </Table.Td>
                <Table.Td>
                  <Group gap="xs" wrap="nowrap">
                    <Button variant="light" size="xs" loading={updatePlan.isPending} onClick={() => togglePlan(plan)}>
                      {plan.isActive ? 'Deactivate' : 'Activate'}
                    </Button>
                    <ActionIcon
                      color="red"
                      variant="light"
                      aria-label="Delete"
                      title="Delete"
                      loading={deletePlan.isPending}
                      onClick={() => removePlan(plan)}
                    >
                      <Trash2 size={16} />
                    </ActionIcon>
                  </Group>
                </Table.Td>
              </Table.Tr>
            ))}
          </ListPanel>
        </Tabs.Panel>

        <Tabs.Panel value="policies" pt="md">
          <ListPanel
            action="New policy"
            onAction={() => setDialog('policy')}
            loading={policies.isLoading}
            empty={policyList.length === 0}
            emptyText="No cancellation policies yet."
            headers={['Name', 'Deposit', 'Tiers', 'Default']}
          >
            {policyList.map((policy) => (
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
                      onClick={() => removePolicy(policy)}
                    >
                      <Trash2 size={16} />
                    </ActionIcon>
                  </Group>
                </Table.Td>
              </Table.Tr>
            ))}
          </ListPanel>
        </Tabs.Panel>
      </Tabs>
      <NewRatePlanModal opened={dialog === 'ratePlan'} onClose={() => setDialog(null)} />
      <NewCancellationPolicyModal opened={dialog === 'policy'} onClose={() => setDialog(null)} />
    </Stack>
  );
}
