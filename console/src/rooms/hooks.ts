import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import { createRoom, deleteRoom, listRooms, updateRoomStatus, type NewRoomInput, type RoomStatus } from './api';
import { roomKeys } from './keys';

export function useRooms(roomTypeId?: string, status?: RoomStatus) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: roomKeys.of(propertyId, roomTypeId, status),
    queryFn: () => listRooms(propertyId, roomTypeId, status),
  });
}

/** Refreshes every rooms list, whatever its scope and filters; resolves once the ones on screen are fetched again. */
export const useInvalidateRooms = () => useInvalidate(roomKeys);

// Each change waits for the list's refetch, so the caller's own success steps
// run only once the list on screen shows the change.

export const useCreateRoom = () =>
  useScopedMutation((input: NewRoomInput, propertyId) => createRoom(input, propertyId), {
    invalidate: useInvalidateRooms(),
    waitForRefetch: true,
  });

export const useUpdateRoomStatus = () =>
  useScopedMutation(
    ({ id, status }: { id: string; status: RoomStatus }, propertyId) => updateRoomStatus(id, status, propertyId),
    { invalidate: useInvalidateRooms(), waitForRefetch: true },
  );

export const useDeleteRoom = () =>
  useScopedMutation((id: string, propertyId) => deleteRoom(id, propertyId), {
    invalidate: useInvalidateRooms(),
    waitForRefetch: true,
  });
