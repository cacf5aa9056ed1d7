import { Button, Group, Text } from '@mantine/core';
import { askOnce } from '../shared/askOnce';
import { notifyFailure, notifySuccess } from '../shared/notify';
import type { Booking, BookingStatus } from './api';
import { useUpdateBookingStatus } from './hooks';
import { formatStatusLabel, nextStatuses, owes } from './statuses';

/** One button per next status of the table; a status the table does not hold shows nothing. */
export function StatusActions({ booking }: { booking: Booking }) {
  const updateStatus = useUpdateBookingStatus();
  const next = nextStatuses(booking.status);
  if (next === undefined) return null;
  if (next.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        No further transitions available.
      </Text>
    );
  }

  const move = (press: { detail: number }, status: BookingStatus) => {
    // Only a check-in with money owed asks first; cancelling, no-show and check-out go at once.
    if (status === 'checked_in' && owes(booking.balanceDue)) {
      const question = `This guest still owes ${booking.balanceDue} ${booking.currency}. Check in anyway?`;
      if (!askOnce(press, updateStatus, question)) return;
    }
    updateStatus.mutate(
      { id: booking.id, status },
      {
        onSuccess: () => notifySuccess(`Booking updated to ${formatStatusLabel(status)}.`),
        onError: (error) => notifyFailure(error),
      },
    );
  };

  return (
    <Group gap="xs">
      {next.map((status) => (
        <Button
          key={status}
          size="xs"
          color={status === 'cancelled' || status === 'no_show' ? 'red' : 'secondary'}
          loading={updateStatus.isPending}
          onClick={(event) => move(event, status)}
        >
          {`Mark ${formatStatusLabel(status)}`}
        </Button>
      ))}
    </Group>
  );
}
