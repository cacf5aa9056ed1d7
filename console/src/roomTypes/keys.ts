export const roomTypeKeys = {
  list: ['roomTypes'] as const,
  single: ['roomType'] as const,
  listOf: (propertyId: string | undefined) => ['roomTypes', propertyId] as const,
  one: (propertyId: string | undefined, id: string) => ['roomType', propertyId, id] as const,
};
