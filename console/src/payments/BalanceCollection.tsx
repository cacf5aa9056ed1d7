import { useState } from 'react';
import { Button, Group, Paper, Stack, Text, TextInput } from '@mantine/core';
import type { Amount } from '../shared/amount';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { useRecordPayment } from './hooks';
import { usePaymentPrompt } from './usePaymentPrompt';

export interface BalanceCollectionProps {
  bookingId: string;
  bookingCode: string;
  balanceDue: Amount;
  currency: string;
}

const OPTION_CAPTION = { size: 'xs', fw: 600, c: 'dimmed', tt: 'uppercase' } as const;

/** The balance of one booking, collected by a prompt to a phone or as cash; always the balance. */
export function BalanceCollection({ bookingId, bookingCode, balanceDue, currency }: BalanceCollectionProps) {
  const [phone, setPhone] = useState('');
  const [cash, setCash] = useState('');
  const prompt = usePaymentPrompt(bookingCode);
  const recordPayment = useRecordPayment();

  const recordCash = () => {
    if (cash === '') return;
    recordPayment.mutate(
      { bookingId, amount: Number(cash), type: 'balance' },
      {
        onSuccess: () => {
          notifySuccess('Cash payment recorded.');
          setCash('');
        },
        onError: (error) => notifyFailure(error),
      },
    );
  };

  return (
    <Paper
      withBorder
      radius="md"
      p="md"
      className="bg-orange-50 dark:bg-orange-950/20 border-orange-200 dark:border-orange-800"
    >
      <Stack gap="sm">
        <Text fw={600} c="orange.9">{`Balance due: ${balanceDue} ${currency}`}</Text>
        <Text {...OPTION_CAPTION}>Option A - Send M-Pesa prompt</Text>
        {prompt.stage === 'unsent' ? (
          <Group wrap="nowrap">
            <TextInput
              className="flex-1"
              aria-label="M-Pesa phone number"
              placeholder="M-Pesa phone number"
              value={phone}
              onChange={(event) => setPhone(event.currentTarget.value)}
            />
            <Button disabled={phone === ''} loading={prompt.sending} onClick={() => prompt.send(phone, 'balance')}>
              Send Prompt
            </Button>
          </Group>
        ) : prompt.stage === 'waiting' ? (
          <Text size="sm" c="dimmed">
            Waiting for guest to complete payment on their phone...
          </Text>
        ) : prompt.stage === 'paid' ? (
          <Text size="sm" c="green" fw={600}>{`Balance paid - receipt ${prompt.receipt}`}</Text>
        ) : (
          <Group gap="xs">
            <Text size="sm" c="red">
              Payment failed.
            </Text>
            <Button size="xs" variant="subtle" onClick={prompt.reset}>
              Try Again
            </Button>
          </Group>
        )}
        {prompt.error ? (
          <Text size="sm" c="red">
            {prompt.error}
          </Text>
        ) : null}
        <Text {...OPTION_CAPTION}>Option B - Record cash collected</Text>
        <Group>
          <TextInput
            w={140}
            aria-label="Cash amount"
            placeholder={`Up to ${balanceDue}`}
            value={cash}
            onChange={(event) => setCash(event.currentTarget.value)}
          />
          <Button color="green" disabled={cash === ''} loading={recordPayment.isPending} onClick={recordCash}>
            Record Cash
          </Button>
        </Group>
      </Stack>
    </Paper>
  );
}
