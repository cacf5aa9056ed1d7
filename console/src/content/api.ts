import { apiRequest, apiRequestPaged } from '../api/client';
import type { Scope } from '../shared/queryKeys';
import type { ReorderItem } from '../shared/swapSortOrder';

export type DiscountType = 'percentage' | 'fixed_amount';

export const DISCOUNT_TYPES: ReadonlyArray<{ value: DiscountType; label: string }> = [
  { value: 'percentage', label: 'Percentage' },
  { value: 'fixed_amount', label: 'Fixed amount' },
];

export interface Offer {
  id: string;
  title: string;
  description: string;
  discountType: DiscountType;
  discountValue: number;
  /** Empty for a marketing-only offer. */
  code: string;
  isActive: boolean;
}

export interface NewOfferInput {
  title: string;
  description: string;
  /** Null when the picker was cleared, sent as it stands. */
  discountType: DiscountType | null;
  /** '' when the number field was emptied, sent as it stands. */
  discountValue: number | string;
  code: string;
}

export interface EventType {
  id: string;
  title: string;
  description: string;
  /** Empty when there is no cover. */
  imageUrl: string;
}

export interface NewEventTypeInput {
  title: string;
  description: string;
  icon: string;
  capacity: string;
  /** Empty: the service makes one from the title. */
  slug: string;
  imageUrl: string;
  sortOrder: number;
}

export const GALLERY_CATEGORIES = ['rooms', 'dining', 'events', 'exterior'] as const;
export type GalleryCategory = (typeof GALLERY_CATEGORIES)[number];

export interface GalleryImage {
  id: string;
  category: GalleryCategory;
  imageUrl: string;
  caption?: string | null;
}

export interface NewGalleryImageInput {
  category: GalleryCategory;
  imageUrl: string;
  caption?: string;
}

const query = (propertyId: Scope) => ({ query: { propertyId } });

/** The first page of at most 100; offers beyond it are not read. */
export async function listOffers(propertyId: Scope): Promise<Offer[]> {
  const { data } = await apiRequestPaged<Offer[]>('/admin/offers', { query: { propertyId, pageSize: 100 } });
  return data;
}

export async function createOffer(input: NewOfferInput, propertyId: Scope): Promise<void> {
  await apiRequest('/admin/offers', { method: 'POST', body: input, ...query(propertyId) });
}

export async function updateOffer(id: string, input: Partial<Offer>, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/offers/${id}`, { method: 'PATCH', body: input, ...query(propertyId) });
}

export async function deleteOffer(id: string, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/offers/${id}`, { method: 'DELETE', ...query(propertyId) });
}

export function listEventTypes(propertyId: Scope): Promise<EventType[]> {
  return apiRequest<EventType[]>('/admin/event-types', query(propertyId));
}

export async function createEventType(input: NewEventTypeInput, propertyId: Scope): Promise<void> {
  await apiRequest('/admin/event-types', { method: 'POST', body: input, ...query(propertyId) });
}

export async function deleteEventType(id: string, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/event-types/${id}`, { method: 'DELETE', ...query(propertyId) });
}

export async function reorderEventTypes(items: ReorderItem[], propertyId: Scope): Promise<void> {
  await apiRequest('/admin/event-types/reorder', { method: 'PATCH', body: { items }, ...query(propertyId) });
}

export function listGalleryImages(category: GalleryCategory | undefined, propertyId: Scope): Promise<GalleryImage[]> {
  return apiRequest<GalleryImage[]>('/admin/gallery', { query: { propertyId, category } });
}

/** A caption that is not given stays out of the JSON. */
export async function createGalleryImage(input: NewGalleryImageInput, propertyId: Scope): Promise<void> {
  const body: NewGalleryImageInput = { category: input.category, imageUrl: input.imageUrl };
  if (input.caption !== undefined) body.caption = input.caption;
  await apiRequest('/admin/gallery', { method: 'POST', body, ...query(propertyId) });
}

export async function deleteGalleryImage(id: string, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/gallery/${id}`, { method: 'DELETE', ...query(propertyId) });
}

export async function reorderGalleryImages(items: ReorderItem[], propertyId: Scope): Promise<void> {
  await apiRequest('/admin/gallery/reorder', { method: 'PATCH', body: { items }, ...query(propertyId) });
}

/** "15% off", or "500 off" for a fixed amount, with no currency. */
export function discountText(offer: Pick<Offer, 'discountType' | 'discountValue'>): string {
  return offer.discountType === 'percentage' ? `${offer.discountValue}% off` : `${offer.discountValue} off`;
}
