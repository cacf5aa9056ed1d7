import { useMutation } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';

/**
 * A change sent with the caller's property scope. `afterSuccess` is the
 * resource's invalidation: return its promise to keep the change pending (and
 * the caller's own success steps waiting) until the lists on screen are
 * fetched again, or nothing to let the caller go on at once.
 */
export function useScopedMutation<Variables, Result>(
  change: (variables: Variables, propertyId: string | undefined) => Promise<Result>,
  afterSuccess: () => Promise<unknown> | void,
) {
  const { propertyId } = usePropertyScope();
  return useMutation({
    mutationFn: (variables: Variables) => change(variables, propertyId),
    onSuccess: () => afterSuccess(),
  });
}
