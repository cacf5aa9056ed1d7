import { useMemo } from 'react';
import { useAuthStore } from './useAuthStore';

export interface PropertyScope {
  propertyId?: string;
}

/**
 * The property that property-bound requests and query keys carry: only a
 * superadmin picks one; the service takes everyone else's from their token.
 */
export function usePropertyScope(): PropertyScope {
  const role = useAuthStore((state) => state.role);
  const selectedPropertyId = useAuthStore((state) => state.selectedPropertyId);
  const propertyId = role === 'superadmin' && selectedPropertyId ? selectedPropertyId : undefined;
  // One object per scope, so effects and memos that depend on it stay calm.
  return useMemo(() => (propertyId ? { propertyId } : {}), [propertyId]);
}
