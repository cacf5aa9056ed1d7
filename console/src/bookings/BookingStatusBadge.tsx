import { Badge, type MantineRadius } from '@mantine/core';
import { formatStatusLabel, statusColor } from './statuses';

/** A status without a colour entry takes the theme's primary colour. */
export function BookingStatusBadge({ status, radius }: { status: string; radius?: MantineRadius }) {
  return (
    <Badge variant="light" color={statusColor(status)} radius={radius}>
      {formatStatusLabel(status)}
    </Badge>
  );
}
