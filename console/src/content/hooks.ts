import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
import type { ReorderItem } from '../shared/swapSortOrder';
import { uploadMedia } from '../shared/uploadMedia';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  createEventType,
  createGalleryImage,
  createOffer,
  deleteEventType,
  deleteGalleryImage,
  deleteOffer,
  listEventTypes,
  listGalleryImages,
  listOffers,
  reorderEventTypes,
  reorderGalleryImages,
  updateOffer,
  type GalleryCategory,
  type NewEventTypeInput,
  type NewOfferInput,
  type Offer,
} from './api';
import { eventTypeKeys, galleryKeys, offerKeys } from './keys';

export function useOffers() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: offerKeys.of(propertyId), queryFn: () => listOffers(propertyId) });
}

export function useEventTypes() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: eventTypeKeys.of(propertyId), queryFn: () => listEventTypes(propertyId) });
}

/** Without a category, the whole gallery; each category has its own cached list. */
export function useGalleryImages(category?: GalleryCategory) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: galleryKeys.of(propertyId, category),
    queryFn: () => listGalleryImages(category, propertyId),
  });
}

/** Resolve once the lists on screen have been fetched again. */
export const useInvalidateOffers = () => useInvalidate(offerKeys);
export const useInvalidateEventTypes = () => useInvalidate(eventTypeKeys);
export const useInvalidateGallery = () => useInvalidate(galleryKeys);

// Every change here waits for its list's refetch before its caller's steps run.

export const useCreateOffer = () =>
  useScopedMutation((input: NewOfferInput, propertyId) => createOffer(input, propertyId), {
    invalidate: useInvalidateOffers(),
    waitForRefetch: true,
  });

export const useUpdateOffer = () =>
  useScopedMutation(
    ({ id, input }: { id: string; input: Partial<Offer> }, propertyId) => updateOffer(id, input, propertyId),
    { invalidate: useInvalidateOffers(), waitForRefetch: true },
  );

export const useDeleteOffer = () =>
  useScopedMutation((id: string, propertyId) => deleteOffer(id, propertyId), {
    invalidate: useInvalidateOffers(),
    waitForRefetch: true,
  });

export const useCreateEventType = () =>
  useScopedMutation((input: NewEventTypeInput, propertyId) => createEventType(input, propertyId), {
    invalidate: useInvalidateEventTypes(),
    waitForRefetch: true,
  });

export const useDeleteEventType = () =>
  useScopedMutation((id: string, propertyId) => deleteEventType(id, propertyId), {
    invalidate: useInvalidateEventTypes(),
    waitForRefetch: true,
  });

export const useReorderEventTypes = () =>
  useScopedMutation((items: ReorderItem[], propertyId) => reorderEventTypes(items, propertyId), {
    invalidate: useInvalidateEventTypes(),
    waitForRefetch: true,
  });

/** A cover upload on its own: the dialog keeps the address until it creates the event type. */
export const useUploadEventTypeImage = () =>
  useScopedMutation((file: File, propertyId) => uploadMedia(file, propertyId), {
    waitForRefetch: false,
    overlapping: true,
  });

/** The upload, then the record with its address; nothing is created when the upload fails. */
export const useAddGalleryImage = () =>
  useScopedMutation(
    async ({ file, category, caption }: { file: File; category: GalleryCategory; caption?: string }, propertyId) => {
      const { url } = await uploadMedia(file, propertyId);
      await createGalleryImage({ category, imageUrl: url, caption }, propertyId);
    },
    // Each file picked is an image of its own, also while the last one uploads.
    { invalidate: useInvalidateGallery(), waitForRefetch: true, overlapping: true },
  );

export const useDeleteGalleryImage = () =>
  useScopedMutation((id: string, propertyId) => deleteGalleryImage(id, propertyId), {
    invalidate: useInvalidateGallery(),
    waitForRefetch: true,
  });

export const useReorderGalleryImages = () =>
  useScopedMutation((items: ReorderItem[], propertyId) => reorderGalleryImages(items, propertyId), {
    invalidate: useInvalidateGallery(),
    waitForRefetch: true,
  });
