import { useCallback, useState, type ReactNode } from 'react';
import {
  Badge,
  Button,
  Center,
  Divider,
  Group,
  Loader,
  Modal,
  Paper,
  Select,
  SimpleGrid,
  Stack,
  Tabs,
  Text,
  TextInput,
} from '@mantine/core';
import { Calendar, CreditCard, DoorOpen, User, Wallet } from 'lucide-react';
import { useRooms } from '../rooms/hooks';
import { useRecordPayment, usePaymentStatus, useStkPush } from '../payments/hooks';
import { capitalizeWords } from '../shared/capitalizeWords';
import { notifyFailure, notifySuccess, errorMessage } from '../shared/notify';
import { useKnownChoice } from '../shared/useKnownChoice';
import type { Booking, BookingStatus, Payment, Refund, RefundStatus } from './api';
import { BookingStatusBadge } from './BookingStatusBadge';
import { formatStayDate, stayNights } from './dates';
import {
  useAssignRoom,
  useBooking,
  useBookingPayments,
  useCreateRefund,
  useUpdateBookingStatus,
  useUpdateRefundStatus,
} from './hooks';
import { formatStatusLabel, nextStatuses, owes } from './statuses';

export interface BookingDetailModalProps {
  bookingId: string | null;
  onClose: () => void;
}

type Refunds = Record<string, Refund>;

/**
 * One booking and what the desk does with it. The refunds it creates are kept
 * per payment while the page holding it is shown, since the service's refunds
 * are not listed; everything typed is dropped at every close.
 */
export function BookingDetailModal({ bookingId, onClose }: BookingDetailModalProps) {
  const booking = useBooking(bookingId);
  const payments = useBookingPayments(bookingId);
  const [refunds, setRefunds] = useState<Refunds>({});
  const loaded = bookingId ? booking.data : undefined;

  return (
    <Modal
      opened={Boolean(bookingId)}
      onClose={onClose}
      size="lg"
      title={
        loaded ? (
          <Group gap="sm">
            <Text fw={600}>{loaded.bookingCode}</Text>
            <BookingStatusBadge status={loaded.status} />
          </Group>
        ) : (
          'Booking'
        )
      }
    >
      {loaded ? (
        <Tabs defaultValue="details" key={bookingId}>
          <Tabs.List mb="md">
            <Tabs.Tab value="details" leftSection={<User size={14} />}>
              Details & Actions
            </Tabs.Tab>
            <Tabs.Tab value="payments" leftSection={<CreditCard size={14} />}>
              Payments & Refunds
            </Tabs.Tab>
          </Tabs.List>
          <Tabs.Panel value="details">
            <DetailsTab booking={loaded} />
          </Tabs.Panel>
          <Tabs.Panel value="payments">
            <PaymentsTab
              payments={payments.data ?? []}
              refunds={refunds}
              keep={(paymentId, refund) => setRefunds((all) => ({ ...all, [paymentId]: refund }))}
            />
          </Tabs.Panel>
        </Tabs>
      ) : (
        <Center py="xl">
          <Loader aria-label="Loading booking" />
        </Center>
      )}
    </Modal>
  );
}

function InfoCard({ caption, icon, children }: { caption: string; icon?: ReactNode; children: ReactNode }) {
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

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** "3 nights · 2 adults, 1 child, 1 room": children and rooms only when above 0. */
export function partyLine(booking: Booking): string {
  const nights = stayNights(booking.checkInDate, booking.checkOutDate);
  let line = `${plural(nights, 'night', 'nights')} · ${plural(booking.numAdults, 'adult', 'adults')}`;
  if (booking.numChildren > 0) line += `, ${plural(booking.numChildren, 'child', 'children')}`;
  if (booking.numRooms > 0) line += `, ${plural(booking.numRooms, 'room', 'rooms')}`;
  return line;
}

function DetailsTab({ booking }: { booking: Booking }) {
  const rooms = booking.roomNumbers ?? [];
  return (
    <Stack>
      <SimpleGrid cols={2}>
        <InfoCard caption="GUEST" icon={<User size={14} />}>
          <Text fw={500}>{`${booking.guestFirstName} ${booking.guestLastName}`}</Text>
          <Text size="sm" c="dimmed">
            {booking.guestEmail}
          </Text>
          <Text size="sm" c="dimmed">
            {booking.guestPhone}
          </Text>
        </InfoCard>
        <InfoCard caption="STAY" icon={<Calendar size={14} />}>
          <Text fw={500}>
            {formatStayDate(booking.checkInDate)}{' '}
            <Text span c="dimmed">
              →
            </Text>{' '}
            {formatStayDate(booking.checkOutDate)}
          </Text>
          <Text size="sm" c="dimmed">
            {partyLine(booking)}
          </Text>
          {rooms.length > 0 ? <Text size="sm">{`Room${rooms.length > 1 ? 's' : ''}: ${rooms.join(', ')}`}</Text> : null}
        </InfoCard>
        <InfoCard caption="PAYMENT" icon={<Wallet size={14} />}>
          <Text>{`Subtotal: ${booking.subtotal} ${booking.currency}`}</Text>
          <Text size="sm">{`Paid: ${booking.amountPaid} - Balance: ${booking.balanceDue}`}</Text>
        </InfoCard>
        {booking.specialRequests ? (
          <InfoCard caption="SPECIAL REQUESTS">
            <Text size="sm">{booking.specialRequests}</Text>
          </InfoCard>
        ) : null}
      </SimpleGrid>
      <Divider label="Status actions" labelPosition="left" />
      <StatusActions booking={booking} />
      {owes(booking.balanceDue) ? (
        <>
          <Divider label="Collect outstanding balance" labelPosition="left" />
          <BalanceCollection booking={booking} />
        </>
      ) : null}
      <Divider label="Assign physical room" labelPosition="left" />
      <RoomAssignment booking={booking} />
    </Stack>
  );
}

function StatusActions({ booking }: { booking: Booking }) {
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

  const move = (status: BookingStatus) => {
    // Only a check-in with money owed asks first; cancelling, no-show and check-out go at once.
    if (status === 'checked_in' && owes(booking.balanceDue)) {
      if (!window.confirm(`This guest still owes ${booking.balanceDue} ${booking.currency}. Check in anyway?`)) return;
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
          onClick={() => move(status)}
        >
          {`Mark ${formatStatusLabel(status)}`}
        </Button>
      ))}
    </Group>
  );
}

const OPTION_CAPTION = { size: 'xs', fw: 600, c: 'dimmed', tt: 'uppercase' } as const;

function BalanceCollection({ booking }: { booking: Booking }) {
  const [phone, setPhone] = useState('');
  const [promptSent, setPromptSent] = useState(false);
  const [promptError, setPromptError] = useState<string | null>(null);
  const [cash, setCash] = useState('');
  const stkPush = useStkPush();
  const recordPayment = useRecordPayment();
  const status = usePaymentStatus(booking.bookingCode, promptSent);

  const sendPrompt = () => {
    if (phone === '') return;
    setPromptError(null);
    stkPush.mutate(
      { bookingCode: booking.bookingCode, phoneNumber: phone, amountType: 'balance' },
      { onSuccess: () => setPromptSent(true), onError: (error) => setPromptError(errorMessage(error)) },
    );
  };

  const recordCash = () => {
    if (cash === '') return;
    recordPayment.mutate(
      { bookingId: booking.id, amount: Number(cash), type: 'balance' },
      {
        onSuccess: () => {
          notifySuccess('Cash payment recorded.');
          setCash('');
        },
        onError: (error) => notifyFailure(error),
      },
    );
  };

  const tryAgain = () => {
    setPromptSent(false);
    setPromptError(null);
  };

  const state = status.data?.status;
  return (
    <Paper
      withBorder
      radius="md"
      p="md"
      className="bg-orange-50 dark:bg-orange-950/20 border-orange-200 dark:border-orange-800"
    >
      <Stack gap="sm">
        <Text fw={600} c="orange.9">{`Balance due: ${booking.balanceDue} ${booking.currency}`}</Text>
        <Text {...OPTION_CAPTION}>Option A - Send M-Pesa prompt</Text>
        {!promptSent ? (
          <Group wrap="nowrap">
            <TextInput
              className="flex-1"
              aria-label="M-Pesa phone number"
              placeholder="M-Pesa phone number"
              value={phone}
              onChange={(event) => setPhone(event.currentTarget.value)}
            />
            <Button disabled={phone === ''} loading={stkPush.isPending} onClick={sendPrompt}>
              Send Prompt
            </Button>
          </Group>
        ) : state === undefined || state === 'initiated' || state === 'pending' ? (
          <Text size="sm" c="dimmed">
            Waiting for guest to complete payment on their phone...
          </Text>
        ) : state === 'completed' ? (
          <Text size="sm" c="green" fw={600}>{`Balance paid - receipt ${status.data?.mpesaReceiptNumber ?? ''}`}</Text>
        ) : (
          <Group gap="xs">
            <Text size="sm" c="red">
              Payment failed.
            </Text>
            <Button size="xs" variant="subtle" onClick={tryAgain}>
              Try Again
            </Button>
          </Group>
        )}
        {promptError ? (
          <Text size="sm" c="red">
            {promptError}
          </Text>
        ) : null}
        <Text {...OPTION_CAPTION}>Option B - Record cash collected</Text>
        <Group>
          <TextInput
            w={140}
            aria-label="Cash amount"
            placeholder={`Up to ${booking.balanceDue}`}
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

function RoomAssignment({ booking }: { booking: Booking }) {
  const [roomId, setRoomId] = useState<string | null>(null);
  // No room type on the booking asks for every room of the property.
  const rooms = useRooms(booking.roomTypeId || undefined);
  const assignRoom = useAssignRoom();
  const options = (rooms.data ?? [])
    .filter((room) => room.status === 'active')
    .map((room) => ({ value: room.id, label: `Room ${room.roomNumber}` }));
  const chosen = useKnownChoice(
    roomId,
    options.map((option) => option.value),
    useCallback(() => setRoomId(null), []),
  );

  const assign = () => {
    if (!chosen) return;
    assignRoom.mutate(
      { bookingId: booking.id, roomId: chosen },
      { onSuccess: () => notifySuccess('Room assigned.'), onError: (error) => notifyFailure(error) },
    );
  };

  return (
    <Group wrap="nowrap">
      <DoorOpen size={18} aria-hidden />
      <Select
        className="flex-1"
        aria-label="Room"
        placeholder="Select a room"
        data={options}
        value={chosen}
        onChange={setRoomId}
      />
      <Button disabled={!chosen} loading={assignRoom.isPending} onClick={assign}>
        Assign
      </Button>
    </Group>
  );
}

const paymentStatusColor = (status: string) =>
  status === 'completed' ? 'green' : status === 'failed' ? 'red' : 'yellow';

interface RefundInput {
  amount: string;
  reason: string;
}

function PaymentsTab({
  payments,
  refunds,
  keep,
}: {
  payments: Payment[];
  refunds: Refunds;
  keep: (paymentId: string, refund: Refund) => void;
}) {
  const [inputs, setInputs] = useState<Record<string, RefundInput>>({});
  const createRefund = useCreateRefund();
  const updateRefund = useUpdateRefundStatus();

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

  const settle = (paymentId: string, created: Refund, status: RefundStatus) =>
    updateRefund.mutate(
      { refundId: created.id, status },
      {
        onSuccess: () => {
          notifySuccess(`Refund ${status}.`);
          keep(paymentId, { ...created, status });
        },
        onError: (error) => notifyFailure(error),
      },
    );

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
                    <Button size="xs" color="green" onClick={() => settle(payment.id, created, 'completed')}>
                      Mark completed
                    </Button>
                    <Button
                      size="xs"
                      color="red"
                      variant="outline"
                      onClick={() => settle(payment.id, created, 'rejected')}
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
