import { useQuery, useQueryClient } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useScopedMutation } from '../shared/useScopedMutation';
import { createRoom, deleteRoom, listRooms, updateRoomStatus, type NewRoomInput, type RoomStatus } from './api';
import { roomKeys } from './keys';

export function useRooms(roomTypeId?: string, status?: RoomStatus) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: roomKeys.list(propertyId, roomTypeId, status),
    queryFn: () => listRooms(propertyId, roomTypeId, status),
  });
}

/** Refreshes every rooms list, whatever its scope and filters; resolves once the ones on screen are fetched again. */
export function useInvalidateRooms() {
  const queryClient = useQueryClient();
  return () => queryClient.invalidateQueries({ queryKey: roomKeys.all });
}

// Each change waits for its invalidation, so the caller's own success steps
// run only once the list on screen shows the change.
function useRoomMutation<Variables>(change: (variables: Variables, propertyId: string | undefined) => Promise<void>) {
  return useScopedMutation(change, useInvalidateRooms());
}

export const useCreateRoom = () => useRoomMutation((input: NewRoomInput, propertyId) => createRoom(input, propertyId));

export const useUpdateRoomStatus = () =>
  useRoomMutation(({ id, status }: { id: string; status: RoomStatus }, propertyId) =>
    updateRoomStatus(id, status, propertyId),
  );

export const useDeleteRoom = () => useRoomMutation((id: string, propertyId) => deleteRoom(id, propertyId));
