import { queryKeys, type Scope } from '../shared/queryKeys';

export const roomTypeKeys = queryKeys<[propertyId: Scope]>('roomTypes');

/** The single read of one type, with its images. */
export const oneRoomTypeKeys = queryKeys<[propertyId: Scope, id: string]>('roomType');
