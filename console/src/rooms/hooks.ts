import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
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

// Each change returns its invalidation, so the caller's own success steps run
// only once the list on screen shows the change.

export function useCreateRoom() {
  const { propertyId } = usePropertyScope();
  const invalidate = useInvalidateRooms();
  return useMutation({
    mutationFn: (input: NewRoomInput) => createRoom(input, propertyId),
    onSuccess: () => invalidate(),
  });
}

export function useUpdateRoomStatus() {
  const { propertyId } = usePropertyScope();
  const invalidate = useInvalidateRooms();
  return useMutation({
    mutationFn: ({ id, status }: { id: string; status: RoomStatus }) => updateRoomStatus(id, status, propertyId),
    onSuccess: () => invalidate(),
  });
}

export function useDeleteRoom() {
  const { propertyId } = usePropertyScope();
  const invalidate = useInvalidateRooms();
  return useMutation({
    mutationFn: (id: string) => deleteRoom(id, propertyId),
    onSuccess: () => invalidate(),
  });
}
