import { useState, type MouseEvent } from 'react';
import { ActionIcon, Badge, Button, Group, Stack, Table, Text } from '@mantine/core';
import { Plus, UserCheck, UserX } from 'lucide-react';
import { propertyLabel } from '../auth/properties';
import { askOnce } from '../shared/askOnce';
import { DataTable, TableCard } from '../shared/cards';
import { notifyFailure, notifySuccess } from '../shared/notify';
import type { StaffAccount } from './api';
import { useDeactivateStaff, useStaff, useUpdateStaff } from './hooks';
import { NewStaffAccountModal } from './NewStaffAccountModal';

const capitalised = (role: string) => role.charAt(0).toUpperCase() + role.slice(1);
const fullName = (account: StaffAccount) => `${account.firstName} ${account.lastName}`;

/** Every property's accounts, active and inactive, whatever property the header shows. */
export function StaffAccountsPanel() {
  const [creating, setCreating] = useState(false);
  const staff = useStaff();
  const deactivate = useDeactivateStaff();
  const update = useUpdateStaff();

  const switchOff = (press: MouseEvent, account: StaffAccount) => {
    if (!askOnce(press, deactivate, `Deactivate ${fullName(account)}'s account?`)) return;
    deactivate.mutate(account.id, {
      onSuccess: () => notifySuccess('Account deactivated.'),
      onError: (error) => notifyFailure(error),
    });
  };
  const switchOn = (press: MouseEvent, account: StaffAccount) => {
    if (!askOnce(press, update, `Reactivate ${fullName(account)}'s account?`)) return;
    update.mutate(
      { id: account.id, input: { isActive: true } },
      { onSuccess: () => notifySuccess('Account reactivated.'), onError: (error) => notifyFailure(error) },
    );
  };

  const accounts = staff.data ?? [];
  return (
    <Stack>
      <Group justify="flex-end">
        <Button color="accent" leftSection={<Plus size={16} />} onClick={() => setCreating(true)}>
          New staff / admin
        </Button>
      </Group>
      <TableCard loading={staff.isLoading} empty={accounts.length === 0} emptyText="No staff accounts yet.">
        <DataTable>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>Name</Table.Th>
              <Table.Th>Email</Table.Th>
              <Table.Th>Role</Table.Th>
              <Table.Th>Property</Table.Th>
              <Table.Th>Status</Table.Th>
              <Table.Th />
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {accounts.map((account) => (
              <Table.Tr key={account.id}>
                <Table.Td>
                  <Text fw={500}>{fullName(account)}</Text>
                </Table.Td>
                <Table.Td>
                  <Text c="dimmed">{account.email}</Text>
                </Table.Td>
                <Table.Td>{capitalised(account.role)}</Table.Td>
                <Table.Td>{propertyLabel(account.propertyId) ?? '-'}</Table.Td>
                <Table.Td>
                  <Badge variant="light" radius={4} color={account.isActive ? 'green' : 'gray'}>
                    {account.isActive ? 'active' : 'inactive'}
                  </Badge>
                </Table.Td>
                <Table.Td>
                  <ActionIcon
                    size="sm"
                    variant="light"
                    color={account.isActive ? 'red' : 'green'}
                    aria-label={`${account.isActive ? 'Deactivate' : 'Reactivate'} ${fullName(account)}`}
                    loading={
                      (deactivate.isPending && deactivate.variables === account.id) ||
                      (update.isPending && update.variables?.id === account.id)
                    }
                    onClick={(press) => (account.isActive ? switchOff : switchOn)(press, account)}
                  >
                    {account.isActive ? <UserX size={14} /> : <UserCheck size={14} />}
                  </ActionIcon>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </DataTable>
      </TableCard>
      <NewStaffAccountModal opened={creating} onClose={() => setCreating(false)} />
    </Stack>
  );
}
