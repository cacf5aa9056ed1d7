import { Group, Select } from '@mantine/core';
import { RoomTypeSelect } from '../roomTypes/RoomTypeSelect';
import type { RoomStatus } from './api';
import { isRoomStatus, ROOM_STATUSES } from './statuses';

export interface RoomFilterValues {
  roomTypeId: string | null;
  status: RoomStatus | null;
}

export interface RoomFiltersProps {
  value: RoomFilterValues;
  onChange: (value: RoomFilterValues) => void;
}

/** The room-type and status filters over the rooms table; empty means no filter. */
export function RoomFilters({ value, onChange }: RoomFiltersProps) {
  return (
    <Group>
      <RoomTypeSelect
        placeholder="Filter by room type"
        aria-label="Filter by room type"
        w={220}
        clearable
        value={value.roomTypeId}
        onChange={(roomTypeId) => onChange({ ...value, roomTypeId })}
      />
      <Select
        placeholder="Filter by status"
        aria-label="Filter by status"
        w={180}
        clearable
        data={[...ROOM_STATUSES]}
        value={value.status}
        onChange={(status) => onChange({ ...value, status: isRoomStatus(status) ? status : null })}
      />
    </Group>
  );
}
