import type { ReactNode } from 'react';
import { Button, Group, Text } from '@mantine/core';
import { Plus } from 'lucide-react';

/** A panel's "new" button at the top right. */
export function NewButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <Group justify="flex-end">
      <Button color="accent" leftSection={<Plus size={16} />} onClick={onClick}>
        {label}
      </Button>
    </Group>
  );
}

/** "Loading..." until the list arrives, the empty text for an empty or failed list, else the rows. */
export function PanelList({
  loading,
  empty,
  emptyText,
  children,
}: {
  loading: boolean;
  empty: boolean;
  emptyText: string;
  children: ReactNode;
}) {
  if (loading) return <Text c="dimmed">Loading...</Text>;
  if (empty) return <Text c="dimmed">{emptyText}</Text>;
  return children;
}
