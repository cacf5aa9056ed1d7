import { useEffect } from 'react';

/**
 * A selection among options that the service lists for the property at work.
 * A selection that is not among them (the options of another property, or
 * none loaded) counts as empty and is cleared, so what a select shows and
 * what is sent stay alike after a superadmin switches property.
 */
export function useKnownChoice(
  value: string | null | undefined,
  options: readonly string[] | undefined,
  clear: () => void,
): string | null {
  const known = value && options?.includes(value) ? value : null;
  const stale = Boolean(value) && known === null;
  useEffect(() => {
    if (stale) clear();
  }, [stale, clear]);
  return known;
}
