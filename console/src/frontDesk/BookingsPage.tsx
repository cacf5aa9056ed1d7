import { useState } from 'react';
import { Button, Group, Paper, Select, Skeleton, Stack, Table, Text, TextInput } from '@mantine/core';
import { Search, User, Users } from 'lucide-react';
import type { Booking, BookingListParams, BookingStatus } from '../bookings/api';
import { BookingStatusBadge } from '../bookings/BookingStatusBadge';
import { nightsBetween } from '../bookings/dates';
import { useBookings } from '../bookings/hooks';
import { BOOKING_STATUS_OPTIONS, isBookingStatus } from '../bookings/statuses';
import type { Amount } from '../shared/amount';
import { DataTable } from '../shared/cards';
import { formatDate } from '../shared/formatDate';
import { PageHeader } from '../shared/PageHeader';
import { BookingDetailModal } from './BookingDetailModal';
import { ManualBookingModal } from './ManualBookingModal';
import { Pager } from './Pager';

const PAGE_SIZE = 20;
const STATUS_DATA = BOOKING_STATUS_OPTIONS.map((option) => ({ ...option }));

/** Both initials upper-cased; a missing name adds nothing. */
export const guestInitials = (first?: string | null, last?: string | null) =>
  `${(first ?? '').charAt(0)}${(last ?? '').charAt(0)}`.toUpperCase();

/** Paid over price, capped at 1; nothing is paid of a price of 0. */
export function paidRatio(amountPaid: Amount, subtotal: Amount): number {
  const total = Number(subtotal);
  return total === 0 ? 0 : Math.min(1, Number(amountPaid) / total);
}

export const pageCount = (total: number, pageSize: number) => Math.max(1, Math.ceil(total / pageSize));

export function BookingsPage() {
  const [status, setStatus] = useState<BookingStatus | ''>('');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [openBooking, setOpenBooking] = useState<string | null>(null);
  const [walkInOpen, setWalkInOpen] = useState(false);

  const params: BookingListParams = {
    ...(status ? { status } : {}),
    ...(search ? { search } : {}),
    page,
    pageSize: PAGE_SIZE,
  };
  const bookings = useBookings(params);
  const rows = bookings.data?.data ?? [];
  const meta = bookings.data?.meta;

  return (
    <Stack gap={20}>
      <PageHeader
        eyebrow="Reservations"
        title="Bookings"
        subtitle="Search, filter, and manage every reservation for this property."
        action={{ label: 'Walk-in booking', onClick: () => setWalkInOpen(true) }}
      />
      <Paper withBorder radius="md" p="md">
        <Group wrap="nowrap">
          <TextInput
            className="flex-1"
            aria-label="Search bookings"
            leftSection={<Search size={16} />}
            placeholder="Search name, email, phone, or booking code"
            value={search}
            onChange={(event) => {
              setSearch(event.currentTarget.value);
              setPage(1);
            }}
          />
          <Select
            w={190}
            aria-label="Status"
            placeholder="Status"
            data={STATUS_DATA}
            value={status}
            onChange={(value) => {
              setStatus(isBookingStatus(value) ? value : '');
              setPage(1);
            }}
          />
        </Group>
      </Paper>
      <Paper withBorder radius="md" className="overflow-hidden">
        {bookings.isPending ? (
          <Stack gap="xs" p="md" aria-label="Loading bookings">
            {[0, 1, 2, 3, 4].map((bar) => (
              <Skeleton key={bar} h={40} />
            ))}
          </Stack>
        ) : rows.length === 0 ? (
          <Stack align="center" gap="xs" p="xl">
            <Users size={28} className="text-surface-400" aria-hidden />
            <Text c="dimmed">No bookings match these filters.</Text>
          </Stack>
        ) : (
          <>
            <DataTable>
              <Table.Thead>
                <Table.Tr>
                  {['Guest', 'Code', 'Check-in', 'Check-out', 'Status', 'Payment', ''].map((heading) => (
                    <Table.Th key={heading}>{heading}</Table.Th>
                  ))}
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {rows.map((booking) => (
                  <BookingRow key={booking.id} booking={booking} onView={() => setOpenBooking(booking.id)} />
                ))}
              </Table.Tbody>
            </DataTable>
            <Group justify="space-between" px="md" py="sm" className="border-t border-surface-100">
              <Text size="sm" c="dimmed">{`${meta?.total ?? 0} booking(s) total`}</Text>
              <Pager total={pageCount(meta?.total ?? 0, meta?.pageSize ?? PAGE_SIZE)} value={page} onChange={setPage} />
            </Group>
          </>
        )}
      </Paper>
      <BookingDetailModal bookingId={openBooking} onClose={() => setOpenBooking(null)} />
      <ManualBookingModal opened={walkInOpen} onClose={() => setWalkInOpen(false)} />
    </Stack>
  );
}

function BookingRow({ booking, onView }: { booking: Booking; onView: () => void }) {
  const ratio = paidRatio(booking.amountPaid, booking.subtotal);
  const initials = guestInitials(booking.guestFirstName, booking.guestLastName);
  const nights = nightsBetween(booking.checkInDate, booking.checkOutDate);
  return (
    <Table.Tr>
      <Table.Td>
        <Group gap="sm" wrap="nowrap">
          <span
            className="inline-flex size-7 shrink-0 items-center justify-center rounded-full bg-primary-100 text-xs font-semibold text-primary-700"
            aria-hidden
          >
            {initials || <User size={14} />}
          </span>
          {/* The cell's width holds the name; a longer word breaks within it. */}
          <div className="min-w-0">
            <Text size="sm" fw={500}>{`${booking.guestFirstName} ${booking.guestLastName}`}</Text>
            <Text size="xs" c="dimmed">
              {booking.guestEmail}
            </Text>
          </div>
        </Group>
      </Table.Td>
      <Table.Td>
        <Text size="sm" c="dimmed" ff="monospace" className="whitespace-nowrap">
          {booking.bookingCode}
        </Text>
      </Table.Td>
      <Table.Td className="whitespace-nowrap">{formatDate(booking.checkInDate)}</Table.Td>
      <Table.Td className="whitespace-nowrap">
        {formatDate(booking.checkOutDate)}
        <Text size="xs" c="dimmed">{`${nights} night(s)`}</Text>
      </Table.Td>
      <Table.Td>
        <BookingStatusBadge status={booking.status} radius="sm" size="sm" />
      </Table.Td>
      <Table.Td>
        <Text size="sm" fw={500} className="whitespace-nowrap">
          {`${booking.amountPaid} / ${booking.subtotal} ${booking.currency}`}
        </Text>
        <div
          className="h-1 w-24 rounded-full bg-surface-200 overflow-hidden"
          role="meter"
          aria-label="Paid"
          aria-valuenow={ratio}
          aria-valuemin={0}
          aria-valuemax={1}
        >
          <div
            className="h-full"
            style={{ width: `${ratio * 100}%`, background: ratio >= 1 ? '#2F6B4F' : '#B8860B' }}
          />
        </div>
      </Table.Td>
      <Table.Td>
        <Button size="xs" variant="light" color="primary" onClick={onView}>
          View
        </Button>
      </Table.Td>
    </Table.Tr>
  );
}
