import { useState } from 'react';
import { Alert, Badge, Button, Group, Loader, Modal, Select, Stack, Text, TextInput } from '@mantine/core';
import { DateInput } from '@mantine/dates';
import { useForm } from '@mantine/form';
import { CircleCheck, CircleX } from 'lucide-react';
import type { ManualBookingInput, PaymentCollected } from '../bookings/api';
import { useCreateManualBooking } from '../bookings/hooks';
import type { AmountType } from '../payments/api';
import { usePaymentPrompt } from '../payments/usePaymentPrompt';
import { RoomTypeSelect } from '../roomTypes/RoomTypeSelect';
import { parseCalendarDay } from '../shared/calendarDay';
import { createAndClose } from '../shared/createAndClose';
import { notifyFailure } from '../shared/notify';

type PaymentChoice = PaymentCollected | 'mpesa_now';

interface WalkInValues extends Omit<ManualBookingInput, 'paymentCollected'> {
  paymentCollected: PaymentChoice | null;
}

const EMPTY: WalkInValues = {
  roomTypeId: '',
  checkInDate: '',
  checkOutDate: '',
  guestFirstName: '',
  guestLastName: '',
  guestEmail: '',
  guestPhone: '',
  paymentCollected: 'none',
};

const PAYMENT_CHOICES = [
  { value: 'none', label: 'Pending - collect later' },
  { value: 'cash', label: 'Cash collected now' },
  { value: 'mpesa', label: 'M-Pesa already collected (till/manual)' },
  { value: 'mpesa_now', label: 'Send M-Pesa prompt now' },
];

const AMOUNT_CHOICES = [
  { value: 'deposit', label: 'Deposit' },
  { value: 'balance', label: 'Balance' },
  { value: 'full', label: 'Full amount' },
];

// Filled as typed: a blank is a value the service judges, only nothing at all is missing.
const filled = (value: string) => (value === '' ? 'Required' : null);

export interface ManualBookingModalProps {
  opened: boolean;
  onClose: () => void;
}

export function ManualBookingModal({ opened, onClose }: ManualBookingModalProps) {
  const createBooking = useCreateManualBooking();
  const form = useForm<WalkInValues>({
    initialValues: EMPTY,
    validate: {
      roomTypeId: filled,
      checkInDate: filled,
      checkOutDate: filled,
      guestFirstName: filled,
      guestLastName: filled,
      guestEmail: filled,
      guestPhone: filled,
    },
  });
  const [step, setStep] = useState<'form' | 'payment'>('form');
  const [bookingCode, setBookingCode] = useState<string | null>(null);
  const [phone, setPhone] = useState('');
  const [amountType, setAmountType] = useState<AmountType>('deposit');
  const prompt = usePaymentPrompt(bookingCode);

  const resetAndClose = () => {
    form.setValues(EMPTY);
    form.clearErrors();
    setStep('form');
    setBookingCode(null);
    setPhone('');
    setAmountType('deposit');
    prompt.reset();
    onClose();
  };

  const submit = form.onSubmit((values) => {
    const input = { ...values, paymentCollected: values.paymentCollected as PaymentCollected | null };
    if (values.paymentCollected !== 'mpesa_now') {
      createAndClose(createBooking, input, { success: 'Booking created.', onClose: resetAndClose });
      return;
    }
    // Also when the dialog was closed meanwhile: the booking exists either way.
    createBooking.mutate(
      { ...input, paymentCollected: 'none' },
      {
        onSuccess: (created) => {
          setBookingCode(created.bookingCode);
          setPhone(values.guestPhone);
          setStep('payment');
        },
        onError: (error) => notifyFailure(error),
      },
    );
  });

  return (
    <Modal
      opened={opened}
      onClose={resetAndClose}
      size="md"
      title="New Walk-in / Manual Booking"
      closeOnClickOutside={false}
    >
      {step === 'form' ? (
        <form onSubmit={submit} noValidate>
          <Stack>
            <RoomTypeSelect
              label="Room Type"
              withAsterisk
              optionLabel={(type) => `${type.name} (${type.basePrice})`}
              value={form.values.roomTypeId}
              error={form.errors.roomTypeId}
              onChange={(value) => form.setFieldValue('roomTypeId', value ?? '')}
            />
            <Group grow align="flex-start">
              <DateInput
                label="Check-in"
                withAsterisk
                valueFormat="YYYY-MM-DD"
                dateParser={parseCalendarDay}
                {...form.getInputProps('checkInDate')}
              />
              <DateInput
                label="Check-out"
                withAsterisk
                valueFormat="YYYY-MM-DD"
                dateParser={parseCalendarDay}
                {...form.getInputProps('checkOutDate')}
              />
            </Group>
            <Group grow align="flex-start">
              <TextInput label="First name" withAsterisk {...form.getInputProps('guestFirstName')} />
              <TextInput label="Last name" withAsterisk {...form.getInputProps('guestLastName')} />
            </Group>
            <TextInput label="Email" withAsterisk {...form.getInputProps('guestEmail')} />
            <TextInput label="Phone" withAsterisk placeholder="0712345678" {...form.getInputProps('guestPhone')} />
            <Select label="Payment" data={PAYMENT_CHOICES} {...form.getInputProps('paymentCollected')} />
            <Group justify="flex-end">
              <Button variant="default" onClick={resetAndClose}>
                Cancel
              </Button>
              <Button type="submit" loading={createBooking.isPending}>
                {form.values.paymentCollected === 'mpesa_now' ? 'Create & Continue to Payment' : 'Create Booking'}
              </Button>
            </Group>
          </Stack>
        </form>
      ) : (
        <Stack>
          <Text size="sm" c="dimmed">
            Booking <b>{bookingCode}</b> created. Send a payment prompt to the guest's phone.
          </Text>
          {prompt.stage === 'unsent' ? (
            <>
              <Select
                label="Amount to request"
                data={AMOUNT_CHOICES}
                value={amountType}
                allowDeselect={false}
                onChange={(value) => value && setAmountType(value as AmountType)}
              />
              <TextInput label="Phone number" value={phone} onChange={(event) => setPhone(event.currentTarget.value)} />
              {prompt.error ? <Alert color="red">{prompt.error}</Alert> : null}
              <Group justify="flex-end">
                <Button variant="default" onClick={resetAndClose}>
                  Skip for now
                </Button>
                <Button loading={prompt.sending} onClick={() => prompt.send(phone, amountType)}>
                  Send M-Pesa Prompt
                </Button>
              </Group>
            </>
          ) : prompt.stage === 'waiting' ? (
            <Stack align="center" gap="xs" py="md">
              <Loader />
              <Text size="sm" c="dimmed">
                Waiting for the guest to complete payment on their phone...
              </Text>
            </Stack>
          ) : prompt.stage === 'paid' ? (
            <Stack align="center" gap="xs" py="md">
              <CircleCheck size={40} color="var(--mantine-color-green-6)" aria-hidden />
              <Text fw={600}>Payment received</Text>
              <Badge color="green">{`Receipt: ${prompt.receipt}`}</Badge>
              <Button onClick={resetAndClose}>Done</Button>
            </Stack>
          ) : (
            <Stack align="center" gap="xs" py="md">
              <CircleX size={40} color="var(--mantine-color-red-6)" aria-hidden />
              <Text fw={600}>Payment failed or was cancelled</Text>
              <Group>
                <Button variant="default" onClick={resetAndClose}>
                  Close
                </Button>
                <Button onClick={prompt.reset}>Try Again</Button>
              </Group>
            </Stack>
          )}
        </Stack>
      )}
    </Modal>
  );
}
