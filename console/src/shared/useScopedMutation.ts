import { useCallback, useRef, useState } from 'react';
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
  /**
   * For a change whose row leaves or turns only once its list is read again
   * (and `waitForRefetch` false): its success steps run at once, but it stays
   * under way, pending and inert, until the queries on screen are fetched
   * again, so that a second press reaches neither the row still shown nor
   * the one that moves up into its place.
   */
  busyUntilRead?: boolean;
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
  { invalidate, waitForRefetch, overlapping = false, key, busyUntilRead = false }: AfterChange,
) {
  const { propertyId } = usePropertyScope();
  // The lists' reading again that a settled change still waits for.
  const reading = useRef<Promise<void> | undefined>(undefined);
  const [readingAgain, setReadingAgain] = useState(false);
  const mutation = useMutation({
    mutationKey: key,
    mutationFn: (variables: Variables) => change(variables, propertyId),
    onSuccess: () => {
      const refetched = invalidate?.();
      if (waitForRefetch) return refetched;
      if (busyUntilRead) reading.current = refetched;
      return undefined;
    },
  });
  const running = useRef(false);
  const finish = useCallback(() => {
    const read = reading.current;
    reading.current = undefined;
    if (!read) {
      running.current = false;
      return;
    }
    setReadingAgain(true);
    const done = () => {
      running.current = false;
      setReadingAgain(false);
    };
    void read.then(done, done);
  }, []);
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
          finish();
          options?.onSettled?.(...settled);
        },
      });
    },
    [send, start, finish],
  );
  const mutateAsync = useCallback(
    async (variables: Variables) => {
      if (!start()) throw new ChangeUnderWay();
      try {
        return await sendAsync(variables);
      } finally {
        finish();
      }
    },
    [sendAsync, start, finish],
  );
  /** True while a press would be dropped: a confirmation asked then would lead nowhere. */
  const underWay = useCallback(() => running.current, []);
  return { ...mutation, isPending: mutation.isPending || readingAgain, mutate, mutateAsync, underWay };
}
