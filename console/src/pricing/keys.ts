export const ratePlanKeys = {
  all: ['ratePlans'] as const,
  list: (propertyId: string | undefined) => ['ratePlans', propertyId] as const,
};

export const policyKeys = {
  all: ['policies'] as const,
  list: (propertyId: string | undefined) => ['policies', propertyId] as const,
};
