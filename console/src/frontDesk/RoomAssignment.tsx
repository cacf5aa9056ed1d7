import { useCallback, useState } from 'react';
import { Button, Group, Select } from '@mantine/core';
import { DoorOpen } from 'lucide-react';
import type { Booking } from '../bookings/api';
import { useAssignRoom } from '../bookings/hooks';
import { useRooms } from '../rooms/hooks';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { useKnownChoice } from '../shared/useKnownChoice';

/** The active rooms of the booking's type; the choice stays after an assignment. */
export function RoomAssignment({ booking }: { booking: Booking }) {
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
