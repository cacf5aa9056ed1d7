import type { RoomStatus } from './api';

// Unset filters stay in the key as undefined elements, so every combination
// is its own cached list and "rooms" alone invalidates them all.
export const roomKeys = {
  all: ['rooms'] as const,
  list: (propertyId: string | undefined, roomTypeId: string | undefined, status: RoomStatus | undefined) =>
    ['rooms', propertyId, roomTypeId, status] as const,
};
