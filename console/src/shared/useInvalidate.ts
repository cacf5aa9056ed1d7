import { useQueryClient } from '@tanstack/react-query';

/**
 * Invalidates the given keys by their first element. With `wait` the returned
 * promise settles once the reads on screen are fetched again, so a change that
 * returns it stays pending (and its caller's success steps wait); without, the
 * refresh starts and the caller goes on at once.
 */
export function useInvalidate(keys: ReadonlyArray<readonly string[]>, wait: boolean) {
  const queryClient = useQueryClient();
  return () => {
    const refetched = Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
    if (wait) return refetched;
    void refetched;
  };
}
