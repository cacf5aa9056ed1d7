import { useMutation } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import type { Scope } from './queryKeys';

export interface AfterChange {
  /** The resources' invalidation, from `useInvalidate`; none for a change that refreshes nothing. */
  invalidate?: () => Promise<void>;
  /**
   * True: the change stays pending, and its caller's success steps wait,
   * until the queries on screen are fetched again. False: it reports success
   * while they reload.
   */
  waitForRefetch: boolean;
  /** Names the change, so that other rows can tell it is pending (`useIsMutating`). */
  key?: readonly unknown[];
}

/** The one helper of every change: sent with the caller's property scope, then the resources' invalidation. */
export function useScopedMutation<Variables, Result>(
  change: (variables: Variables, propertyId: Scope) => Promise<Result>,
  { invalidate, waitForRefetch, key }: AfterChange,
) {
  const { propertyId } = usePropertyScope();
  return useMutation({
    mutationKey: key,
    mutationFn: (variables: Variables) => change(variables, propertyId),
    onSuccess: () => {
      const refetched = invalidate?.();
      return waitForRefetch ? refetched : undefined;
    },
  });
}
