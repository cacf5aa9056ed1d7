import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import { getPropertySettings, updatePropertySettings, type PropertySettingsInput } from './api';
import { propertySettingsKeys } from './keys';

export function usePropertySettings() {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: propertySettingsKeys.of(propertyId),
    queryFn: () => getPropertySettings(propertyId),
  });
}

// The success message shows at once; the form refills when the reload arrives.
export const useUpdatePropertySettings = () =>
  useScopedMutation((body: PropertySettingsInput, propertyId) => updatePropertySettings(body, propertyId), {
    invalidate: useInvalidate(propertySettingsKeys),
    waitForRefetch: false,
  });
