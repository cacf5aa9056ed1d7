import { useCallback, useRef } from 'react';
import { useMutation, type MutateOptions } from '@tanstack/react-query';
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
  /** True for a change a later one may overlap (a file picked while the last one uploads). */
  overlapping?: boolean;
  /** Names the change, so that other rows can tell it is pending (`useIsMutating`). */
  key?: readonly unknown[];
}

/** What a dropped `mutateAsync` rejects with: the change before it is still under way. */
export class ChangeUnderWay extends Error {
  constructor() {
    super('A change is already under way.');
  }
}

/**
 * The one helper of every change: sent with the caller's property scope, then
 * the resources' invalidation. One change at a time: a call made before the
 * last one has settled, and its caller's handlers have run, is dropped from
 * the press on, since the busy state it shows is drawn only a render later.
 */
export function useScopedMutation<Variables, Result>(
  change: (variables: Variables, propertyId: Scope) => Promise<Result>,
  { invalidate, waitForRefetch, overlapping = false, key }: AfterChange,
) {
  const { propertyId } = usePropertyScope();
  const mutation = useMutation({
    mutationKey: key,
    mutationFn: (variables: Variables) => change(variables, propertyId),
    onSuccess: () => {
      const refetched = invalidate?.();
      return waitForRefetch ? refetched : undefined;
    },
  });
  const running = useRef(false);
  const { mutate: send, mutateAsync: sendAsync } = mutation;
  const start = useCallback(() => {
    if (running.current && !overlapping) return false;
    running.current = true;
    return true;
  }, [overlapping]);

  const mutate = useCallback(
    (variables: Variables, options?: MutateOptions<Result, Error, Variables>) => {
      if (!start()) return;
      send(variables, {
        ...options,
        // After the caller's own success or failure steps, so that a press
        // between the answer and those steps starts nothing either.
        onSettled: (...settled) => {
          running.current = false;
          options?.onSettled?.(...settled);
        },
      });
    },
    [send, start],
  );
  const mutateAsync = useCallback(
    async (variables: Variables) => {
      if (!start()) throw new ChangeUnderWay();
      try {
        return await sendAsync(variables);
      } finally {
        running.current = false;
      }
    },
    [sendAsync, start],
  );
  return { ...mutation, mutate, mutateAsync };
}
