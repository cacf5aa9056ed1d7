import { Divider, SimpleGrid, Stack, Text } from '@mantine/core';
import { Calendar, User, Wallet } from 'lucide-react';
import type { Booking } from '../bookings/api';
import { formatStayDate, stayNights } from '../bookings/dates';
import { StatusActions } from '../bookings/StatusActions';
import { owes } from '../bookings/statuses';
import { BalanceCollection } from '../payments/BalanceCollection';
import { InfoCard } from './InfoCard';
import { RoomAssignment } from './RoomAssignment';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** "3 nights · 2 adults, 1 child, 1 room": children and rooms only when above 0. */
export function partyLine(booking: Booking): string {
  const nights = stayNights(booking.checkInDate, booking.checkOutDate);
  let line = `${plural(nights, 'night', 'nights')} · ${plural(booking.numAdults, 'adult', 'adults')}`;
  if (booking.numChildren > 0) line += `, ${plural(booking.numChildren, 'child', 'children')}`;
  if (booking.numRooms > 0) line += `, ${plural(booking.numRooms, 'room', 'rooms')}`;
  return line;
}

/** The booking's cards, then its status actions, balance collection and room assignment. */
export function DetailsTab({ booking }: { booking: Booking }) {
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
          <BalanceCollection
            bookingId={booking.id}
            bookingCode={booking.bookingCode}
            balanceDue={booking.balanceDue}
            currency={booking.currency}
          />
        </>
      ) : null}
      <Divider label="Assign physical room" labelPosition="left" />
      <RoomAssignment booking={booking} />
    </Stack>
  );
}
