import { queryKeys, type Scope } from '../shared/queryKeys';
import type { RoomStatus } from './api';

export const roomKeys =
  queryKeys<[propertyId: Scope, roomTypeId: string | undefined, status: RoomStatus | undefined]>('rooms');
