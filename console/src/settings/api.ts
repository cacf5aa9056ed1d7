import { apiRequest } from '../api/client';

export interface PropertySettings {
  name: string;
  contactEmail: string | null;
  contactPhone: string | null;
  address: string | null;
  /** Times of day, possibly with seconds. */
  checkInTime: string | null;
  checkOutTime: string | null;
}

/** The form's five texts, sent as they stand; an emptied field is an empty text. */
export interface PropertySettingsInput {
  contactEmail: string;
  contactPhone: string;
  address: string;
  checkInTime: string;
  checkOutTime: string;
}

export function getPropertySettings(propertyId: string | undefined): Promise<PropertySettings> {
  return apiRequest<PropertySettings>('/admin/property', { query: { propertyId } });
}

export async function updatePropertySettings(body: PropertySettingsInput, propertyId: string | undefined) {
  const { contactEmail, contactPhone, address, checkInTime, checkOutTime } = body;
  await apiRequest('/admin/property', {
    method: 'PATCH',
    body: { contactEmail, contactPhone, address, checkInTime, checkOutTime },
    query: { propertyId },
  });
}

/** The form's values for settings as the service holds them: nulls empty, times cut to "HH:mm". */
export function formValues(settings: PropertySettings): PropertySettingsInput {
  return {
    contactEmail: settings.contactEmail ?? '',
    contactPhone: settings.contactPhone ?? '',
    address: settings.address ?? '',
    checkInTime: (settings.checkInTime ?? '').slice(0, 5),
    checkOutTime: (settings.checkOutTime ?? '').slice(0, 5),
  };
}
