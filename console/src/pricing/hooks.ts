import { useQuery, useQueryClient } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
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
  return useQuery({ queryKey: ratePlanKeys.list(propertyId), queryFn: () => listRatePlans(propertyId) });
}

export function useCancellationPolicies() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: policyKeys.list(propertyId), queryFn: () => listCancellationPolicies(propertyId) });
}

/** Resolves once the plans on screen have been fetched again. */
export function useInvalidateRatePlans() {
  const queryClient = useQueryClient();
  return () => queryClient.invalidateQueries({ queryKey: ratePlanKeys.all });
}

/** Resolves once the policies on screen have been fetched again. */
export function useInvalidateCancellationPolicies() {
  const queryClient = useQueryClient();
  return () => queryClient.invalidateQueries({ queryKey: policyKeys.all });
}

// Every change here waits for its list's refetch before its caller's steps run.
function useWaitingMutation<Variables>(
  change: (variables: Variables, propertyId: string | undefined) => Promise<void>,
  useInvalidate: () => () => Promise<void>,
) {
  return useScopedMutation(change, useInvalidate());
}

export const useCreateRatePlan = () =>
  useWaitingMutation(
    (input: NewRatePlanInput, propertyId) => createRatePlan(input, propertyId),
    useInvalidateRatePlans,
  );

export const useUpdateRatePlan = () =>
  useWaitingMutation(
    ({ id, input }: { id: string; input: { isActive: boolean } }, propertyId) => updateRatePlan(id, input, propertyId),
    useInvalidateRatePlans,
  );

export const useDeleteRatePlan = () =>
  useWaitingMutation((id: string, propertyId) => deleteRatePlan(id, propertyId), useInvalidateRatePlans);

export const useCreateCancellationPolicy = () =>
  useWaitingMutation(
    (input: NewCancellationPolicyInput, propertyId) => createCancellationPolicy(input, propertyId),
    useInvalidateCancellationPolicies,
  );

export const useDeleteCancellationPolicy = () =>
  useWaitingMutation(
    (id: string, propertyId) => deleteCancellationPolicy(id, propertyId),
    useInvalidateCancellationPolicies,
  );

export const useSetDefaultCancellationPolicy = () =>
  useWaitingMutation(
    (id: string, propertyId) => setDefaultCancellationPolicy(id, propertyId),
    useInvalidateCancellationPolicies,
  );
