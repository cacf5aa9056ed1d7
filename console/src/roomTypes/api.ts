import { apiRequest, apiRequestPaged } from '../api/client';
import { uploadMedia } from '../shared/uploadMedia';

/** Offered in this order; the editor starts on "double". */
export type BedType = 'single' | 'twin' | 'double' | 'queen' | 'king' | 'bunk';

export interface RoomTypeAttributes {
  tagline?: string;
  amenities?: string[];
}

export interface RoomTypeImage {
  id: string;
  url: string;
  isCover: boolean;
}

export interface RoomType {
  id: string;
  slug: string;
  name: string;
  description: string | null;
  bedType: BedType | null;
  bedConfiguration: string | null;
  maxAdults: number;
  maxChildren: number;
  totalUnits: number;
  /** Shown as it comes: a number or a decimal written as text. */
  basePrice: number | string;
  /** Read only: the property's currency, never sent back. */
  currency: string;
  isActive: boolean;
  attributes: RoomTypeAttributes | null;
  images: RoomTypeImage[];
}

/** What the editor sends, in this order; blank texts stay empty texts. */
export interface RoomTypeInput {
  slug: string;
  name: string;
  description: string;
  bedType: BedType;
  bedConfiguration: string;
  maxAdults: number;
  maxChildren: number;
  totalUnits: number;
  basePrice: number;
  attributes: { tagline: string; amenities: string[] };
}

export type RoomTypeUpdate = RoomTypeInput | { isActive: true };

/** Nothing asks for a further page: the console reads at most this many types. */
export const ROOM_TYPE_PAGE_SIZE = 100;

export async function listRoomTypes(propertyId: string | undefined): Promise<RoomType[]> {
  const page = await apiRequestPaged<RoomType[]>('/admin/room-types', {
    query: { propertyId, pageSize: ROOM_TYPE_PAGE_SIZE },
  });
  return page.data;
}

export function getRoomType(id: string, propertyId: string | undefined): Promise<RoomType> {
  return apiRequest<RoomType>(`/admin/room-types/${id}`, { query: { propertyId } });
}

export async function createRoomType(input: RoomTypeInput, propertyId: string | undefined): Promise<void> {
  await apiRequest('/admin/room-types', { method: 'POST', body: input, query: { propertyId } });
}

export async function updateRoomType(id: string, input: RoomTypeUpdate, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/room-types/${id}`, { method: 'PATCH', body: input, query: { propertyId } });
}

/** The service keeps the type, inactive, so that it can be reactivated. */
export async function deactivateRoomType(id: string, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/room-types/${id}`, { method: 'DELETE', query: { propertyId } });
}

export function addRoomTypeImage(
  roomTypeId: string,
  url: string,
  isCover: boolean,
  propertyId: string | undefined,
): Promise<RoomTypeImage> {
  return apiRequest<RoomTypeImage>(`/admin/room-types/${roomTypeId}/images`, {
    method: 'POST',
    body: { url, isCover },
    query: { propertyId },
  });
}

export async function setRoomTypeCover(
  roomTypeId: string,
  imageId: string,
  propertyId: string | undefined,
): Promise<void> {
  await apiRequest(`/admin/room-types/${roomTypeId}/images/${imageId}`, {
    method: 'PATCH',
    body: { isCover: true },
    query: { propertyId },
  });
}

export async function deleteRoomTypeImage(
  roomTypeId: string,
  imageId: string,
  propertyId: string | undefined,
): Promise<void> {
  await apiRequest(`/admin/room-types/${roomTypeId}/images/${imageId}`, { method: 'DELETE', query: { propertyId } });
}

/**
 * Stores the file, then attaches its address to the type as an image that is
 * not the cover. A refused upload attaches nothing; a refused attachment
 * leaves the stored file belonging to no type.
 */
export async function uploadRoomTypeImage(
  roomTypeId: string,
  file: File,
  propertyId: string | undefined,
): Promise<RoomTypeImage> {
  const { url } = await uploadMedia(file, propertyId);
  return addRoomTypeImage(roomTypeId, url, false, propertyId);
}
