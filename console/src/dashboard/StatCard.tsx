import { Paper, Text } from '@mantine/core';

export const STAT_COLORS: Readonly<Record<string, string>> = {
  yellow: '#B8860B',
  green: '#2F6B4F',
  secondary: '#2F5C8A',
  blue: '#2F5C8A',
  accent: '#C9A227',
};

export function statAccent(color?: string): string {
  if (color === undefined) return '#5B6472';
  return Object.hasOwn(STAT_COLORS, color) ? STAT_COLORS[color] : '#2F5C8A';
}

export function StatCard({ label, value, color }: { label: string; value: number; color?: string }) {
  return (
    <Paper withBorder radius="sm" p="md" pl="lg" className="relative overflow-hidden">
      <span aria-hidden className="absolute inset-y-0 left-0 w-[3px]" style={{ background: statAccent(color) }} />
      <Text size="xs" fw={600} c="dimmed" ff="monospace" tt="uppercase" className="tracking-wider">
        {label}
      </Text>
      <Text ff="serif" fz={28} fw={600} c="var(--mantine-color-primary-7)">
        {value}
      </Text>
    </Paper>
  );
}
