/**
 * Reads the claims of a JSON Web Token without checking anything: the service
 * decides whether a token is valid, the console only needs the role and the
 * property it names.
 */
export function decodeJwtPayload(token: string | null | undefined): Record<string, unknown> | null {
  try {
    const segments = (token ?? '').split('.');
    if (segments.length < 2) return null;
    const binary = atob(segments[1].replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
    const claims: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    return typeof claims === 'object' && claims !== null && !Array.isArray(claims)
      ? (claims as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}
