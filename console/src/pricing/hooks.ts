import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  createCancellationPolicy,
  createRatePlan,
  deleteCancellationPolicy,
  deleteRatePlan,
  listCancellationPolicies,
  listRatePlans,
  setDefaultCancellationPolicy,
  updateRatePlan,
  type NewCancellationPolicyInput,
  type NewRatePlanInput,
} from './api';
import { policyKeys, ratePlanKeys } from './keys';

export function useRatePlans() {
  const { propertyId } = usePropertyScope();
  // The page lists every plan of the scope: the room-type filter is never set.
  return useQuery({ queryKey: ratePlanKeys.of(propertyId), queryFn: () => listRatePlans(propertyId) });
}

export function useCancellationPolicies() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: policyKeys.of(propertyId), queryFn: () => listCancellationPolicies(propertyId) });
}

/** Resolves once the plans on screen have been fetched again. */
export const useInvalidateRatePlans = () => useInvalidate(ratePlanKeys);

/** Resolves once the policies on screen have been fetched again. */
export const useInvalidateCancellationPolicies = () => useInvalidate(policyKeys);

// Every change here waits for its list's refetch before its caller's steps run.

export const useCreateRatePlan = () =>
  useScopedMutation((input: NewRatePlanInput, propertyId) => createRatePlan(input, propertyId), {
    invalidate: useInvalidateRatePlans(),
    waitForRefetch: true,
  });

export const useUpdateRatePlan = () =>
  useScopedMutation(
    ({ id, input }: { id: string; input: { isActive: boolean } }, propertyId) => updateRatePlan(id, input, propertyId),
    { invalidate: useInvalidateRatePlans(), waitForRefetch: true },
  );

export const useDeleteRatePlan = () =>
  useScopedMutation((id: string, propertyId) => deleteRatePlan(id, propertyId), {
    invalidate: useInvalidateRatePlans(),
    waitForRefetch: true,
  });

export const useCreateCancellationPolicy = () =>
  useScopedMutation((input: NewCancellationPolicyInput, propertyId) => createCancellationPolicy(input, propertyId), {
    invalidate: useInvalidateCancellationPolicies(),
    waitForRefetch: true,
  });

export const useDeleteCancellationPolicy = () =>
  useScopedMutation((id: string, propertyId) => deleteCancellationPolicy(id, propertyId), {
    invalidate: useInvalidateCancellationPolicies(),
    waitForRefetch: true,
  });

export const useSetDefaultCancellationPolicy = () =>
  useScopedMutation((id: string, propertyId) => setDefaultCancellationPolicy(id, propertyId), {
    invalidate: useInvalidateCancellationPolicies(),
    waitForRefetch: true,
  });
