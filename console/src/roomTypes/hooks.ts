import { useQuery, useQueryClient } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  createRoomType,
  deactivateRoomType,
  deleteRoomTypeImage,
  getRoomType,
  listRoomTypes,
  setRoomTypeCover,
  updateRoomType,
  uploadRoomTypeImage,
  type RoomTypeInput,
  type RoomTypeUpdate,
} from './api';
import { roomTypeKeys } from './keys';

export function useRoomTypes() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: roomTypeKeys.listOf(propertyId), queryFn: () => listRoomTypes(propertyId) });
}

/** The single read, with its images; asks nothing while `id` is empty. */
export function useRoomType(id: string | null | undefined) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: roomTypeKeys.one(propertyId, id ?? ''),
    queryFn: () => getRoomType(id ?? '', propertyId),
    enabled: Boolean(id),
  });
}

/**
 * Starts the refresh of the list and of every single read, and does not wait
 * for it: the room-type changes report success while the cards reload.
 */
export function useInvalidateRoomTypes() {
  const queryClient = useQueryClient();
  return () => {
    void queryClient.invalidateQueries({ queryKey: roomTypeKeys.list });
    void queryClient.invalidateQueries({ queryKey: roomTypeKeys.single });
  };
}

function useRoomTypeMutation<Variables>(
  change: (variables: Variables, propertyId: string | undefined) => Promise<unknown>,
) {
  return useScopedMutation(change, useInvalidateRoomTypes());
}

export const useCreateRoomType = () =>
  useRoomTypeMutation((input: RoomTypeInput, propertyId) => createRoomType(input, propertyId));

export const useUpdateRoomType = () =>
  useRoomTypeMutation(({ id, input }: { id: string; input: RoomTypeUpdate }, propertyId) =>
    updateRoomType(id, input, propertyId),
  );

export const useDeactivateRoomType = () =>
  useRoomTypeMutation((id: string, propertyId) => deactivateRoomType(id, propertyId));

export const useUploadRoomTypeImage = () =>
  useRoomTypeMutation(({ roomTypeId, file }: { roomTypeId: string; file: File }, propertyId) =>
    uploadRoomTypeImage(roomTypeId, file, propertyId),
  );

export const useSetRoomTypeCover = () =>
  useRoomTypeMutation(({ roomTypeId, imageId }: { roomTypeId: string; imageId: string }, propertyId) =>
    setRoomTypeCover(roomTypeId, imageId, propertyId),
  );

export const useDeleteRoomTypeImage = () =>
  useRoomTypeMutation(({ roomTypeId, imageId }: { roomTypeId: string; imageId: string }, propertyId) =>
    deleteRoomTypeImage(roomTypeId, imageId, propertyId),
  );
