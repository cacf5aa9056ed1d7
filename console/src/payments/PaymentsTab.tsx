import { useRef, useState } from 'react';
import { Badge, Button, Group, Paper, Stack, Text, TextInput } from '@mantine/core';
import { capitalizeWords } from '../shared/capitalizeWords';
import { notifyFailure, notifySuccess } from '../shared/notify';
import type { Payment, Refund, RefundStatus } from './api';
import { useCreateRefund, useUpdateRefundStatus } from './hooks';

/** The refunds created here, by payment id: the service's refunds are not listed. */
export type Refunds = Record<string, Refund>;

export interface PaymentsTabProps {
  payments: Payment[];
  refunds: Refunds;
  keep: (paymentId: string, refund: Refund) => void;
}

const paymentStatusColor = (status: string) =>
  status === 'completed' ? 'green' : status === 'failed' ? 'red' : 'yellow';

interface RefundInput {
  amount: string;
  reason: string;
}

/** A booking's payments, each with its refund fields or the refund made for it. */
export function PaymentsTab({ payments, refunds, keep }: PaymentsTabProps) {
  const [inputs, setInputs] = useState<Record<string, RefundInput>>({});
  const createRefund = useCreateRefund();
  const updateRefund = useUpdateRefundStatus();
  const settling = useRef(new Set<string>());

  if (payments.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        No payments yet.
      </Text>
    );
  }

  const inputOf = (id: string): RefundInput => inputs[id] ?? { amount: '', reason: '' };
  const type = (id: string, change: Partial<RefundInput>) =>
    setInputs((all) => ({ ...all, [id]: { ...inputOf(id), ...change } }));

  const refund = (payment: Payment) => {
    const { amount, reason } = inputOf(payment.id);
    if (amount === '' || reason === '') return;
    createRefund.mutate(
      { paymentId: payment.id, amount: Number(amount), reason },
      { onSuccess: (created) => keep(payment.id, created), onError: (error) => notifyFailure(error) },
    );
  };

  // One request per press on each row: a second press on a refund whose
  // change is under way is dropped, a press on another refund goes out. Each
  // change is awaited on its own, so every row gets its own notice.
  const settle = async (paymentId: string, created: Refund, status: RefundStatus) => {
    if (settling.current.has(created.id)) return;
    settling.current.add(created.id);
    try {
      await updateRefund.mutateAsync({ refundId: created.id, status });
      notifySuccess(`Refund ${status}.`);
      keep(paymentId, { ...created, status });
    } catch (error) {
      notifyFailure(error);
    } finally {
      settling.current.delete(created.id);
    }
  };

  return (
    <Stack gap="sm">
      {payments.map((payment) => {
        const created = refunds[payment.id];
        return (
          <Paper key={payment.id} withBorder radius="sm" p="sm" aria-label={`Payment ${payment.id}`}>
            <Group justify="space-between" align="flex-start">
              <div>
                <Text fw={500}>{capitalizeWords(`${payment.type} - ${payment.amount} ${payment.currency}`)}</Text>
                <Text size="xs" c="dimmed">
                  {payment.provider}
                  {payment.mpesaReceiptNumber ? ` · receipt ${payment.mpesaReceiptNumber}` : ''}
                </Text>
              </div>
              <Badge size="sm" variant="light" color={paymentStatusColor(payment.status)}>
                {payment.status}
              </Badge>
            </Group>
            {created ? (
              <Group gap="xs" mt="xs">
                <Badge size="sm" variant="dot">
                  {created.status}
                </Badge>
                {created.status === 'requested' ? (
                  <>
                    <Button size="xs" color="green" onClick={() => void settle(payment.id, created, 'completed')}>
                      Mark completed
                    </Button>
                    <Button
                      size="xs"
                      color="red"
                      variant="outline"
                      onClick={() => void settle(payment.id, created, 'rejected')}
                    >
                      Reject
                    </Button>
                  </>
                ) : null}
              </Group>
            ) : payment.status === 'completed' ? (
              <Group gap="xs" mt="xs" wrap="nowrap">
                <TextInput
                  w={100}
                  size="xs"
                  aria-label="Amount"
                  placeholder="Amount"
                  value={inputOf(payment.id).amount}
                  onChange={(event) => type(payment.id, { amount: event.currentTarget.value })}
                />
                <TextInput
                  className="flex-1"
                  size="xs"
                  aria-label="Reason"
                  placeholder="Reason"
                  value={inputOf(payment.id).reason}
                  onChange={(event) => type(payment.id, { reason: event.currentTarget.value })}
                />
                <Button
                  size="xs"
                  color="red"
                  variant="light"
                  loading={createRefund.isPending}
                  onClick={() => refund(payment)}
                >
                  Refund
                </Button>
              </Group>
            ) : null}
          </Paper>
        );
      })}
    </Stack>
  );
}
