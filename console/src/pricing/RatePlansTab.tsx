import type { MouseEvent } from 'react';
import { ActionIcon, Button, Group, Table, Text } from '@mantine/core';
import { Trash2 } from 'lucide-react';
import { useRoomTypes } from '../roomTypes/hooks';
import { StatusBadge } from '../shared/cards';
import { formatDate } from '../shared/formatDate';
import { formatNumber } from '../shared/formatNumber';
import { notifyFailure } from '../shared/notify';
import type { RatePlan } from './api';
import { useDeleteRatePlan, useRatePlans, useUpdateRatePlan } from './hooks';
import { ListPanel } from './ListPanel';
import { askOnce } from '../shared/askOnce';

const onError = { onError: (error: Error) => notifyFailure(error) };

/** The plans of the scope; switching and deleting report only failures. */
export function RatePlansTab({ onNew }: { onNew: () => void }) {
  const plans = useRatePlans();
  const roomTypes = useRoomTypes();
  const updatePlan = useUpdateRatePlan();
  const deletePlan = useDeleteRatePlan();

  const typeName = (id: string) => roomTypes.data?.find((type) => type.id === id)?.name ?? '-';
  const toggle = (plan: RatePlan) => updatePlan.mutate({ id: plan.id, input: { isActive: !plan.isActive } }, onError);
  const remove = (press: MouseEvent, plan: RatePlan) => {
    if (askOnce(press, deletePlan, 'Delete this rate plan?')) deletePlan.mutate(plan.id, onError);
  };
  const list = plans.data ?? [];

  return (
    <ListPanel
      action="New rate plan"
      onAction={onNew}
      loading={plans.isLoading}
      empty={list.length === 0}
      emptyText="No rate plans yet."
      headers={['Name', 'Room type', 'Price', 'Valid', 'Status']}
    >
      {list.map((plan) => (
        <Table.Tr key={plan.id}>
          {/* The figures, dates and status keep their room; a long name wraps (cards.css). */}
          <Table.Td>
            <Text fw={500}>{plan.name}</Text>
          </Table.Td>
          <Table.Td>{typeName(plan.roomTypeId)}</Table.Td>
          <Table.Td className="whitespace-nowrap">{formatNumber(plan.priceOverride)}</Table.Td>
          <Table.Td className="whitespace-nowrap">
            <Text size="sm">{formatDate(plan.validFrom)}</Text>
            <Text size="xs" c="dimmed">{`to ${formatDate(plan.validTo)}`}</Text>
          </Table.Td>
          <Table.Td className="whitespace-nowrap">
            <StatusBadge value={plan.isActive ? 'active' : 'inactive'} color={plan.isActive ? 'green' : 'gray'} />
          </Table.Td>
          <Table.Td>
            <Group gap="xs" wrap="nowrap">
              <Button variant="light" size="xs" loading={updatePlan.isPending} onClick={() => toggle(plan)}>
                {plan.isActive ? 'Deactivate' : 'Activate'}
              </Button>
              <ActionIcon
                color="red"
                variant="light"
                aria-label="Delete"
                title="Delete"
                loading={deletePlan.isPending}
                onClick={(press) => remove(press, plan)}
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
