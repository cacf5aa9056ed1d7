export interface PropertyOption {
  value: string;
  label: string;
}

// The group's two properties; every picker and every property label reads them
// from here rather than asking the service.
export const PROPERTIES: readonly PropertyOption[] = [
  { value: 'b3ac1eab-5b2d-4e2a-9c1a-111111111111', label: 'Larkspur Hotel' },
  { value: 'd7f2c9a4-8e31-4b7a-9f2e-222222222222', label: 'Willowmere Resort' },
];

export function propertyLabel(id: string | null | undefined): string | undefined {
  return PROPERTIES.find((property) => property.value === id)?.label;
}
