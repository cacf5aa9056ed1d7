import type { RoomStatus } from './api';

export const ROOM_STATUSES: readonly RoomStatus[] = ['active', 'maintenance', 'out_of_service'];

export const ROOM_STATUS_COLORS: Readonly<Record<RoomStatus, string>> = {
  active: 'green',
  maintenance: 'yellow',
  out_of_service: 'red',
};

export function isRoomStatus(value: unknown): value is RoomStatus {
  return ROOM_STATUSES.includes(value as RoomStatus);
}
