import type { QueryValue } from './types';

const DEFAULT_API_BASE_URL = 'http://localhost:4000/api/v1';

/** Fixed when the console is built; another build may point elsewhere. */
export function getApiBaseUrl(): string {
  return import.meta.env.VITE_API_BASE_URL || DEFAULT_API_BASE_URL;
}

export const API_BASE_URL = getApiBaseUrl();

/**
 * Joins the base and the caller's path (written with its identifiers in
 * place) and appends the query in the caller's order. encodeURIComponent
 * leaves exactly the ASCII letters, digits and - _ . ! ~ * ' ( ) unescaped.
 */
export function buildUrl(path: string, query?: Record<string, QueryValue>): string {
  const base = API_BASE_URL.endsWith('/') ? API_BASE_URL.slice(0, -1) : API_BASE_URL;
  const pairs = Object.entries(query ?? {})
    .filter(([, value]) => value !== undefined && value !== null && value !== '')
    .map(([name, value]) => `${encodeURIComponent(name)}=${encodeURIComponent(String(value))}`);
  return pairs.length > 0 ? `${base}${path}?${pairs.join('&')}` : `${base}${path}`;
}
