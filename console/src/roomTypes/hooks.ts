import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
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
import { oneRoomTypeKeys, roomTypeKeys } from './keys';

export function useRoomTypes() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: roomTypeKeys.of(propertyId), queryFn: () => listRoomTypes(propertyId) });
}

/** The single read, with its images; asks nothing while `id` is empty. */
export function useRoomType(id: string | null | undefined) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: oneRoomTypeKeys.of(propertyId, id ?? ''),
    queryFn: () => getRoomType(id ?? '', propertyId),
    enabled: Boolean(id),
  });
}

/** Refreshes the list and every single read together. */
export const useInvalidateRoomTypes = () => useInvalidate(roomTypeKeys, oneRoomTypeKeys);

// The room-type changes report success while the cards reload: none waits
// for the refetch it starts. A card's switch stays busy until then, since the
// card turns only once the list is back.

export const useCreateRoomType = () =>
  useScopedMutation((input: RoomTypeInput, propertyId) => createRoomType(input, propertyId), {
    invalidate: useInvalidateRoomTypes(),
    waitForRefetch: false,
  });

export const useUpdateRoomType = () =>
  useScopedMutation(
    ({ id, input }: { id: string; input: RoomTypeUpdate }, propertyId) => updateRoomType(id, input, propertyId),
    { invalidate: useInvalidateRoomTypes(), waitForRefetch: false, busyUntilRead: true },
  );

export const useDeactivateRoomType = () =>
  useScopedMutation((id: string, propertyId) => deactivateRoomType(id, propertyId), {
    invalidate: useInvalidateRoomTypes(),
    waitForRefetch: false,
    busyUntilRead: true,
  });

export const useUploadRoomTypeImage = () =>
  useScopedMutation(
    ({ roomTypeId, file }: { roomTypeId: string; file: File }, propertyId) =>
      uploadRoomTypeImage(roomTypeId, file, propertyId),
    // Each file picked is an image of its own, also while the last one uploads.
    { invalidate: useInvalidateRoomTypes(), waitForRefetch: false, overlapping: true },
  );

export const useSetRoomTypeCover = () =>
  useScopedMutation(
    ({ roomTypeId, imageId }: { roomTypeId: string; imageId: string }, propertyId) =>
      setRoomTypeCover(roomTypeId, imageId, propertyId),
    { invalidate: useInvalidateRoomTypes(), waitForRefetch: false },
  );

export const useDeleteRoomTypeImage = () =>
  useScopedMutation(
    ({ roomTypeId, imageId }: { roomTypeId: string; imageId: string }, propertyId) =>
      deleteRoomTypeImage(roomTypeId, imageId, propertyId),
    { invalidate: useInvalidateRoomTypes(), waitForRefetch: false },
  );
