import type { MouseEvent } from 'react';
import { ActionIcon, Badge, Select, Table, Text } from '@mantine/core';
import { Trash2 } from 'lucide-react';
import type { Room } from './api';
import { ROOM_STATUS_COLORS, ROOM_STATUSES } from './statuses';

export interface RoomRowProps {
  room: Room;
  /** The type's name, "-" when it is not among the loaded types. */
  typeName: string;
  onStatusChange: (value: string | null) => void;
  onDelete: (press: MouseEvent) => void;
  deleting: boolean;
}

/** One room: number and id, type, floor, the status select in place, and its delete button. */
export function RoomRow({ room, typeName, onStatusChange, onDelete, deleting }: RoomRowProps) {
  return (
    <Table.Tr>
      <Table.Td>
        <Text fw={500}>{room.roomNumber}</Text>
        <Text size="xs" c="dimmed" ff="monospace" className="whitespace-nowrap">
          {room.id}
        </Text>
      </Table.Td>
      <Table.Td>{typeName}</Table.Td>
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
          onChange={onStatusChange}
          leftSection={<Badge size="xs" circle color={ROOM_STATUS_COLORS[room.status] ?? 'gray'} aria-hidden />}
        />
      </Table.Td>
      <Table.Td>
        <ActionIcon color="red" aria-label="Delete" title="Delete" loading={deleting} onClick={onDelete}>
          <Trash2 size={16} />
        </ActionIcon>
      </Table.Td>
    </Table.Tr>
  );
}
