import { useState } from 'react';
import { ActionIcon, Badge, Group, Select, Stack, Table, Text } from '@mantine/core';
import { Trash2 } from 'lucide-react';
import { useRoomTypes } from '../roomTypes/hooks';
import { roomTypeOptions } from '../roomTypes/options';
import { DataTable } from '../shared/cards';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { PageHeader } from '../shared/PageHeader';
import type { Room, RoomStatus } from './api';
import { useDeleteRoom, useRooms, useUpdateRoomStatus } from './hooks';
import { NewRoomModal } from './NewRoomModal';
import { isRoomStatus, ROOM_STATUS_COLORS, ROOM_STATUSES } from './statuses';

const TOP_RIGHT = { position: 'top-right' } as const;

export function RoomsPage() {
  const [roomTypeFilter, setRoomTypeFilter] = useState<string | null>(null);
  const [statusFilter, setStatusFilter] = useState<RoomStatus | null>(null);
  const [creating, setCreating] = useState(false);

  const roomTypes = useRoomTypes();
  const rooms = useRooms(roomTypeFilter ?? undefined, statusFilter ?? undefined);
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

  const remove = (room: Room) => {
    if (!window.confirm('Delete this room?')) return;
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
      <Group>
        <Select
          placeholder="Filter by room type"
          aria-label="Filter by room type"
          w={220}
          clearable
          data={roomTypeOptions(roomTypes.data)}
          value={roomTypeFilter}
          onChange={setRoomTypeFilter}
        />
        <Select
          placeholder="Filter by status"
          aria-label="Filter by status"
          w={180}
          clearable
          data={[...ROOM_STATUSES]}
          value={statusFilter}
          onChange={(value) => setStatusFilter(isRoomStatus(value) ? value : null)}
        />
      </Group>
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
              <Table.Tr key={room.id}>
                <Table.Td>
                  <Text fw={500}>{room.roomNumber}</Text>
                  <Text size="xs" c="dimmed" ff="monospace">
                    {room.id}
                  </Text>
                </Table.Td>
                <Table.Td>{typeName(room.roomTypeId)}</Table.Td>
                <Table.Td>
                  <Text c="dimmed">{room.floor === null ? '-' : room.floor}</Text>
                </Table.Td>
                <Table.Td>
                  <Select
                    size="xs"
                    w={150}
                    aria-label={`Status of room ${room.roomNumber}`}
                    data={[...ROOM_STATUSES]}
                    value={room.status}
                    onChange={(value) => changeStatus(room, value)}
                    leftSection={
                      <Badge size="xs" circle color={ROOM_STATUS_COLORS[room.status] ?? 'gray'} aria-hidden />
                    }
                  />
                </Table.Td>
                <Table.Td>
                  <ActionIcon
                    color="red"
                    aria-label="Delete"
                    title="Delete"
                    loading={deleteRoom.isPending}
                    onClick={() => remove(room)}
                  >
                    <Trash2 size={16} />
                  </ActionIcon>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </DataTable>
      )}
      <NewRoomModal opened={creating} onClose={() => setCreating(false)} />
    </Stack>
  );
}
