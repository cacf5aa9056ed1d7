import { useState, type MouseEvent } from 'react';
import { Stack, Table, Text } from '@mantine/core';
import { useRoomTypes } from '../roomTypes/hooks';
import { useRoomTypeChoice } from '../roomTypes/RoomTypeSelect';
import { DataTable } from '../shared/cards';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { PageHeader } from '../shared/PageHeader';
import type { Room } from './api';
import { useDeleteRoom, useRooms, useUpdateRoomStatus } from './hooks';
import { NewRoomModal } from './NewRoomModal';
import { RoomFilters, type RoomFilterValues } from './RoomFilters';
import { RoomRow } from './RoomRow';
import { isRoomStatus } from './statuses';
import { askOnce } from '../shared/askOnce';

const TOP_RIGHT = { position: 'top-right' } as const;
const NO_FILTERS: RoomFilterValues = { roomTypeId: null, status: null };

export function RoomsPage() {
  const [chosen, setChosen] = useState<RoomFilterValues>(NO_FILTERS);
  const [creating, setCreating] = useState(false);
  // A type filter left from another property is neither shown nor sent.
  const roomTypeId = useRoomTypeChoice(chosen.roomTypeId, () => setChosen((now) => ({ ...now, roomTypeId: null })));
  const filters = { ...chosen, roomTypeId };

  const roomTypes = useRoomTypes();
  const rooms = useRooms(filters.roomTypeId ?? undefined, filters.status ?? undefined);
  const updateStatus = useUpdateRoomStatus();
  const deleteRoom = useDeleteRoom();

  const typeName = (id: string) => roomTypes.data?.find((type) => type.id === id)?.name ?? '-';

  const changeStatus = (room: Room, value: string | null) => {
    // Re-choosing the shown status or emptying the select changes nothing.
    if (!isRoomStatus(value) || value === room.status) return;
    updateStatus.mutate(
      { id: room.id, status: value },
      {
        onSuccess: () => notifySuccess('Status updated.', { ...TOP_RIGHT, autoClose: 2000 }),
        onError: (error) => notifyFailure(error, { ...TOP_RIGHT, autoClose: 3000 }),
      },
    );
  };

  const remove = (press: MouseEvent, room: Room) => {
    if (!askOnce(press, deleteRoom, 'Delete this room?')) return;
    deleteRoom.mutate(room.id, { onError: (error) => notifyFailure(error, { ...TOP_RIGHT, autoClose: 3000 }) });
  };

  const list = rooms.data ?? [];

  return (
    <Stack gap={20}>
      <PageHeader
        eyebrow="Inventory"
        title="Physical rooms"
        subtitle="The actual rooms front desk assigns guests to at check-in."
        action={{ label: 'New room', onClick: () => setCreating(true) }}
      />
      <RoomFilters value={filters} onChange={setChosen} />
      {rooms.isLoading ? (
        <Text c="dimmed">Loading...</Text>
      ) : list.length === 0 ? (
        <Text c="dimmed">No rooms match these filters.</Text>
      ) : (
        <DataTable>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>Room #</Table.Th>
              <Table.Th>Room type</Table.Th>
              <Table.Th>Floor</Table.Th>
              <Table.Th>Status</Table.Th>
              <Table.Th />
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {list.map((room) => (
              <RoomRow
                key={room.id}
                room={room}
                typeName={typeName(room.roomTypeId)}
                onStatusChange={(value) => changeStatus(room, value)}
                onDelete={(press) => remove(press, room)}
                deleting={deleteRoom.isPending}
              />
            ))}
          </Table.Tbody>
        </DataTable>
      )}
      <NewRoomModal opened={creating} onClose={() => setCreating(false)} />
    </Stack>
  );
}
