import { Badge, Button, Group, Paper, Stack, Text } from '@mantine/core';
import { TriangleAlert } from 'lucide-react';
import type { BookingStatus } from '../bookings/api';
import { daysOverdue } from '../bookings/dates';
import { useOverdueArrivals, useUpdateBookingStatus } from '../bookings/hooks';
import { formatDate } from '../shared/formatDate';
import { notifyFailure, notifySuccess } from '../shared/notify';

const DONE: Partial<Record<BookingStatus, string>> = {
  checked_in: 'Checked in.',
  no_show: 'Marked as no-show - room released.',
};

/** Guests due by yesterday who neither came nor were marked: settled here without asking. */
export function OverdueArrivalsPanel() {
  const overdue = useOverdueArrivals();
  const updateStatus = useUpdateBookingStatus();
  const rows = overdue.data?.data ?? [];
  if (rows.length === 0) return null;

  const settle = (id: string, status: BookingStatus) =>
    updateStatus.mutate(
      { id, status },
      { onSuccess: () => notifySuccess(DONE[status] ?? ''), onError: (error) => notifyFailure(error) },
    );

  return (
    <Paper
      withBorder
      radius="md"
      p="md"
      className="border-orange-300 bg-orange-50 dark:border-orange-800 dark:bg-orange-950/20"
    >
      <Group gap="xs" mb="sm">
        <TriangleAlert size={18} className="text-orange-600" aria-hidden />
        <Text fw={700}>{`Needs Attention - ${rows.length} overdue arrival(s)`}</Text>
      </Group>
      <Stack gap={0}>
        {rows.map((booking, index) => (
          <Group
            key={booking.id}
            justify="space-between"
            py="xs"
            className={index < rows.length - 1 ? 'border-b border-orange-200 dark:border-orange-800' : undefined}
          >
            <div className="min-w-0">
              <Text fw={500}>{`${booking.guestFirstName} ${booking.guestLastName}`}</Text>
              <Text size="sm" c="dimmed">
                {`Was due ${formatDate(booking.checkInDate)} · `}
                <Badge
                  size="sm"
                  variant="light"
                  color="orange"
                >{`${daysOverdue(booking.checkInDate)} day(s) overdue`}</Badge>
              </Text>
            </div>
            <Group gap="xs">
              <Button
                size="xs"
                color="green"
                loading={updateStatus.isPending}
                onClick={() => settle(booking.id, 'checked_in')}
              >
                They arrived : Check In
              </Button>
              <Button
                size="xs"
                color="red"
                variant="outline"
                loading={updateStatus.isPending}
                onClick={() => settle(booking.id, 'no_show')}
              >
                Mark No-Show
              </Button>
            </Group>
          </Group>
        ))}
      </Stack>
    </Paper>
  );
}
