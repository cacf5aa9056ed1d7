import type { RoomType } from './api';

/** One option per type, inactive ones included, for every room-type select. */
export const roomTypeOptions = (types: RoomType[] | undefined) =>
  (types ?? []).map((type) => ({ value: type.id, label: type.name }));
