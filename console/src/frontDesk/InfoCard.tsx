import type { ReactNode } from 'react';
import { Group, Paper, Text } from '@mantine/core';

/** A small bordered card under a dimmed capital caption, an icon before it when given. */
export function InfoCard({ caption, icon, children }: { caption: string; icon?: ReactNode; children: ReactNode }) {
  return (
    <Paper withBorder radius="sm" p="sm">
      <Group gap={6} mb={4}>
        {icon}
        <Text size="xs" c="dimmed" fw={600}>
          {caption}
        </Text>
      </Group>
      {children}
    </Paper>
  );
}
