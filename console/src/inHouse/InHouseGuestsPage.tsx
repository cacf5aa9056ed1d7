import { useMemo, useState } from 'react';
import { Badge, Group, Paper, Skeleton, Stack, Table, Text, TextInput } from '@mantine/core';
import { KeyRound, Search } from 'lucide-react';
import type { Booking } from '../bookings/api';
import { daysUntil } from '../bookings/dates';
import { useBookings } from '../bookings/hooks';
import { BookingDetailModal } from '../frontDesk/BookingDetailModal';
import { useRoomTypes } from '../roomTypes/hooks';
import { DataTable } from '../shared/cards';
import { PageHeader } from '../shared/PageHeader';

/** Soonest check-out first; equal dates keep the service's order (the sort is stable). */
export const byCheckOut = (bookings: readonly Booking[]) =>
  [...bookings].sort((a, b) => (a.checkOutDate < b.checkOutDate ? -1 : a.checkOutDate > b.checkOutDate ? 1 : 0));

export function nightsLeftBadge(checkOutDate: string): { label: string; color: string } {
  const left = daysUntil(checkOutDate);
  if (!(left > 0)) return { label: 'Due out today', color: 'red' };
  return { label: `${left} night(s)`, color: left === 1 ? 'yellow' : 'green' };
}

export function InHouseGuestsPage() {
  const [search, setSearch] = useState('');
  const [roomNumber, setRoomNumber] = useState('');
  const [openBooking, setOpenBooking] = useState<string | null>(null);
  const bookings = useBookings({
    status: 'checked_in',
    ...(search ? { search } : {}),
    ...(roomNumber ? { roomNumber } : {}),
    pageSize: 100,
  });
  const roomTypes = useRoomTypes();
  const rows = useMemo(() => byCheckOut(bookings.data?.data ?? []), [bookings.data]);
  const typeName = (id: string) => roomTypes.data?.find((type) => type.id === id)?.name ?? '-';

  return (
    <Stack>
      <PageHeader
        title="In-House Guests"
        subtitle="Everyone currently checked in - sorted by soonest checkout first."
        lightTitleWhenDark
      />
      <Paper withBorder radius="md" p="md">
        <Group wrap="nowrap">
          <TextInput
            className="flex-1"
            aria-label="Search guests"
            leftSection={<Search size={16} />}
            placeholder="Search guest name, email, phone, or booking code"
            value={search}
            onChange={(event) => setSearch(event.currentTarget.value)}
          />
          <TextInput
            w={160}
            aria-label="Room number"
            leftSection={<KeyRound size={16} />}
            placeholder="Room number"
            value={roomNumber}
            onChange={(event) => setRoomNumber(event.currentTarget.value)}
          />
        </Group>
      </Paper>
      <Paper withBorder radius="md" className="overflow-hidden">
        {bookings.isPending ? (
          <Stack gap="xs" p="md" aria-label="Loading guests">
            {[0, 1, 2, 3].map((bar) => (
              <Skeleton key={bar} h={40} />
            ))}
          </Stack>
        ) : rows.length === 0 ? (
          <Text c="dimmed" ta="center" p="xl">
            No one currently checked in matches these filters.
          </Text>
        ) : (
          <DataTable compact>
            <Table.Thead>
              <Table.Tr>
                {['Guest', 'Room', 'Room Type', 'Check-in', 'Check-out', 'Nights Left'].map((heading) => (
                  <Table.Th key={heading}>{heading}</Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((booking) => {
                const left = nightsLeftBadge(booking.checkOutDate);
                return (
                  <Table.Tr key={booking.id} className="cursor-pointer" onClick={() => setOpenBooking(booking.id)}>
                    <Table.Td>
                      <Text size="sm" fw={500}>{`${booking.guestFirstName} ${booking.guestLastName}`}</Text>
                      <Text size="xs" c="dimmed" className="whitespace-nowrap">
                        {booking.guestPhone}
                      </Text>
                    </Table.Td>
                    <Table.Td>
                      <Group gap={4}>
                        {booking.roomNumbers.length === 0 ? (
                          <Badge variant="light" color="gray">
                            Unassigned
                          </Badge>
                        ) : (
                          booking.roomNumbers.map((number) => (
                            <Badge key={number} variant="light" color="primary">
                              {number}
                            </Badge>
                          ))
                        )}
                      </Group>
                    </Table.Td>
                    <Table.Td>{typeName(booking.roomTypeId)}</Table.Td>
                    <Table.Td className="whitespace-nowrap">{booking.checkInDate}</Table.Td>
                    <Table.Td className="whitespace-nowrap">{booking.checkOutDate}</Table.Td>
                    <Table.Td>
                      <Badge variant="light" color={left.color}>
                        {left.label}
                      </Badge>
                    </Table.Td>
                  </Table.Tr>
                );
              })}
            </Table.Tbody>
          </DataTable>
        )}
      </Paper>
      <BookingDetailModal bookingId={openBooking} onClose={() => setOpenBooking(null)} />
    </Stack>
  );
}
