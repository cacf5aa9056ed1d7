import { apiRequest } from '../api/client';

/** Always listed in this order; only "active" rooms take guests. */
export type RoomStatus = 'active' | 'maintenance' | 'out_of_service';

export interface Room {
  id: string;
  roomTypeId: string;
  roomNumber: string;
  floor: string | null;
  status: RoomStatus;
}

/** The three texts exactly as typed; a blank floor stays an empty text. */
export interface NewRoomInput {
  roomTypeId: string;
  roomNumber: string;
  floor: string;
}

export interface RoomFilters {
  roomTypeId?: string;
  status?: RoomStatus;
}

export function listRooms(propertyId: string | undefined, roomTypeId?: string, status?: RoomStatus): Promise<Room[]> {
  return apiRequest<Room[]>('/admin/rooms', { query: { propertyId, roomTypeId, status } });
}

export async function createRoom(input: NewRoomInput, propertyId: string | undefined): Promise<void> {
  const { roomTypeId, roomNumber, floor } = input;
  await apiRequest('/admin/rooms', { method: 'POST', body: { roomTypeId, roomNumber, floor }, query: { propertyId } });
}

export async function updateRoomStatus(id: string, status: RoomStatus, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/rooms/${id}/status`, { method: 'PATCH', body: { status }, query: { propertyId } });
}

export async function deleteRoom(id: string, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/rooms/${id}`, { method: 'DELETE', query: { propertyId } });
}
