import { useState } from 'react';
import { Badge, Button, Group, Paper, Stack, Text, TextInput } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { CircleAlert } from 'lucide-react';
import { capitalizeWords } from '../shared/capitalizeWords';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { PageHeader } from '../shared/PageHeader';
import {
  useAssignUnmatchedPayment,
  usePendingManualPayments,
  useUnmatchedPayments,
  useVerifyManualPayment,
} from './hooks';
import type { VerifyAction } from './api';

export function PaymentsPage() {
  return (
    <Stack gap="xl">
      <PageHeader
        title="Payments"
        subtitle="Manual payments awaiting verification, and money received that couldn't be auto-matched."
        lightTitleWhenDark
      />
      <ManualPaymentsSection />
      <UnmatchedPaymentsSection />
    </Stack>
  );
}

export function ManualPaymentsSection() {
  const manual = usePendingManualPayments();
  const verify = useVerifyManualPayment();
  if (manual.isLoading) return null;
  const payments = manual.data ?? [];

  // A rejection is reported in red although it succeeded: the money does not count.
  const decide = (paymentId: string, action: VerifyAction) =>
    verify.mutate(
      { paymentId, action },
      {
        onSuccess: () =>
          action === 'confirm'
            ? notifySuccess('Payment confirmed.')
            : notifications.show({ color: 'red', message: 'Payment rejected.' }),
        onError: (error) => notifyFailure(error),
      },
    );

  return (
    <Stack gap="sm">
      <Text fw={700} className="text-primary-700 dark:text-primary-200">
        Needs Verification
      </Text>
      {payments.length === 0 ? (
        <Text size="sm" c="dimmed">
          Nothing waiting on verification right now.
        </Text>
      ) : (
        payments.map((payment) => (
          <Paper key={payment.id} withBorder radius="md" p="md">
            <Group justify="space-between" wrap="wrap">
              <Group gap="sm" align="flex-start" wrap="nowrap">
                <CircleAlert size={18} className="text-accent-600" aria-hidden />
                <div>
                  <Text fw={600}>
                    {capitalizeWords(`${payment.type} payment - ${payment.amount} ${payment.currency}`)}
                  </Text>
                  <Text size="sm" c="dimmed">{`Phone: ${payment.phoneNumber}`}</Text>
                  <Text size="sm" c="dimmed">
                    {'Guest-entered code: '}
                    <Text span fw={700} ff="monospace">
                      {payment.mpesaReceiptNumber}
                    </Text>
                  </Text>
                </div>
              </Group>
              <Group gap="xs" wrap="wrap">
                <Badge variant="light" color="yellow">
                  pending verification
                </Badge>
                <Button
                  size="xs"
                  color="green"
                  loading={verify.isPending}
                  onClick={() => decide(payment.id, 'confirm')}
                >
                  Confirm - Matches Statement
                </Button>
                <Button
                  size="xs"
                  color="red"
                  variant="outline"
                  loading={verify.isPending}
                  onClick={() => decide(payment.id, 'reject')}
                >
                  Reject
                </Button>
              </Group>
            </Group>
          </Paper>
        ))
      )}
    </Stack>
  );
}

export function UnmatchedPaymentsSection() {
  const unmatched = useUnmatchedPayments();
  const assign = useAssignUnmatchedPayment();
  const [typed, setTyped] = useState<Record<string, string>>({});
  const payments = unmatched.data ?? [];
  // With nothing to link, not even the heading shows.
  if (payments.length === 0) return null;

  const link = (paymentId: string) => {
    const bookingId = typed[paymentId] ?? '';
    if (bookingId === '') return;
    assign.mutate(
      { paymentId, bookingId },
      { onSuccess: () => notifySuccess('Payment linked to booking.'), onError: (error) => notifyFailure(error) },
    );
  };

  return (
    <Stack gap="sm">
      <Text fw={700} c="red.7">
        Unmatched Payments - money received, no booking match
      </Text>
      {payments.map((payment) => (
        <Paper key={payment.id} withBorder radius="md" p="md" className="border-red-300 bg-red-50">
          <Text fw={600}>{`${payment.amount} ${payment.currency} - from ${payment.phoneNumber}`}</Text>
          <Text size="sm" c="dimmed">{`M-Pesa receipt: ${payment.mpesaReceiptNumber}`}</Text>
          <Group mt="xs" wrap="nowrap">
            <TextInput
              className="flex-1"
              aria-label={`Booking for ${payment.mpesaReceiptNumber}`}
              placeholder="Booking ID (UUID) to link this to"
              value={typed[payment.id] ?? ''}
              onChange={(event) => {
                const text = event.currentTarget.value;
                setTyped((all) => ({ ...all, [payment.id]: text }));
              }}
            />
            <Button size="xs" color="green" loading={assign.isPending} onClick={() => link(payment.id)}>
              Link to Booking
            </Button>
          </Group>
        </Paper>
      ))}
    </Stack>
  );
}
