import type { RoomType, RoomTypeImage } from './api';

// Stand-ins from a public placeholder-image service, for a type without
// images and for a picture that cannot be loaded.
export const CARD_PLACEHOLDER = 'https://placehold.co/400x260?text=No+Image';
export const THUMB_PLACEHOLDER = 'https://placehold.co/300x200?text=No+Image';

/** The image that stands for a type: the first marked cover, else the first image. */
export function coverImage(type: Pick<RoomType, 'images'>): RoomTypeImage | undefined {
  const images = type.images ?? [];
  return images.find((image) => image.isCover) ?? images[0];
}
