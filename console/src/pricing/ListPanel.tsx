import type { ReactNode } from 'react';
import { Button, Group, Stack, Table } from '@mantine/core';
import { Plus } from 'lucide-react';
import { DataTable, TableCard } from '../shared/cards';

export interface ListPanelProps {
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
export function ListPanel({ action, onAction, loading, empty, emptyText, headers, children }: ListPanelProps) {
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
