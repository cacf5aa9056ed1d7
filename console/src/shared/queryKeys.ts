import { useQueryClient } from '@tanstack/react-query';

/** The query keys of one cached resource. */
export interface QueryKeys<Parts extends readonly unknown[]> {
  /** The resource name alone: invalidating it refreshes every query of the resource. */
  all: readonly [string];
  /** The name, then the parts in order: the property scope first, then the filters. */
  of: (...parts: Parts) => readonly [string, ...Parts];
}

/**
 * The one key shape of every resource: `queryKeys<[propertyId: Scope,
 * status: Status | undefined]>('rooms')`. A part left unset stays in the key
 * as an undefined element, so every combination is its own cached entry.
 */
export function queryKeys<Parts extends readonly unknown[]>(name: string): QueryKeys<Parts> {
  return {
    all: [name],
    of: (...parts) => [name, ...parts],
  };
}

/** The property scope as keys and requests carry it: absent for every role but a superadmin. */
export type Scope = string | undefined;

/** Refreshes every query of these resources; resolves once those on screen are fetched again. */
export function useInvalidate(...resources: ReadonlyArray<Pick<QueryKeys<never>, 'all'>>) {
  const queryClient = useQueryClient();
  return () => Promise.all(resources.map(({ all }) => queryClient.invalidateQueries({ queryKey: all }))).then(() => {});
}
