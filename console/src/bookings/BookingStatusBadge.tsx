import { Badge, type MantineRadius } from '@mantine/core';
import { formatStatusLabel, statusColor } from './statuses';

/** A status without a colour entry takes the theme's primary colour; tables show it small. */
export function BookingStatusBadge({ status, radius, size }: { status: string; radius?: MantineRadius; size?: 'sm' }) {
  return (
    <Badge variant="light" color={statusColor(status)} radius={radius} size={size}>
      {formatStatusLabel(status)}
    </Badge>
  );
}
