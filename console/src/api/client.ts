/*
 * The console's only road to the REST service. Resource modules call
 * `apiRequest` or `apiRequestPaged` from plain request functions (see
 * console/README.md, "Adding a resource module"); pages never call fetch
 * themselves. The client knows no store of its own: start-up hands it the
 * one it reads tokens from.
 */
import { ApiError, isRecord } from './ApiError';
import { buildUrl } from './url';
import type { ApiEnvelope, AuthTokens, Paged, RequestOptions, TokenStore } from './types';

// Until a store is handed over, requests go out without a token.
const NO_TOKENS: TokenStore = {
  current: () => ({ accessToken: null, refreshToken: null }),
  store: () => {},
  clear: () => {},
};
let tokenStore: TokenStore = NO_TOKENS;

/** Hands the client the store it reads tokens from and renews them into. */
export function connectTokenStore(store: TokenStore) {
  tokenStore = store;
}

export interface RawAnswer {
  status: number;
  /** The parsed JSON body, or null when the body is empty or not JSON. */
  body: unknown;
}

/** Sends one request as built from the store at this moment; no renewal. */
export async function rawRequest(path: string, options: RequestOptions = {}): Promise<RawAnswer> {
  const { accessToken } = tokenStore.current();
  const headers: Record<string, string> = {};
  if (options.auth !== false && accessToken) headers.Authorization = `Bearer ${accessToken}`;

  let body: BodyInit | undefined;
  if (options.isForm) {
    body = options.body as BodyInit;
  } else if (options.body !== undefined) {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(options.body);
  }

  const response = await fetch(buildUrl(path, options.query), {
    method: options.method ?? 'GET',
    headers,
    body,
  });
  const text = await response.text();
  let parsed: unknown = null;
  if (text !== '') {
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = null;
    }
  }
  return { status: response.status, body: parsed };
}

/** The renewal under way, shared by every request that met a 401 meanwhile. */
let renewalInFlight: Promise<boolean> | null = null;

function tokenPair(data: unknown): AuthTokens | null {
  if (!isRecord(data)) return null;
  const { accessToken, refreshToken } = data;
  return typeof accessToken === 'string' &&
    accessToken !== '' &&
    typeof refreshToken === 'string' &&
    refreshToken !== ''
    ? { accessToken, refreshToken }
    : null;
}

/**
 * Trades the stored refresh token for a new pair. Any answer other than a 200
 * success carrying a pair signs the user out; a renewal that cannot reach the
 * service rejects and leaves the tokens in place.
 */
export function renewTokens(): Promise<boolean> {
  const { refreshToken } = tokenStore.current();
  if (!refreshToken) return Promise.resolve(false);
  if (renewalInFlight) return renewalInFlight;

  renewalInFlight = (async () => {
    try {
      const { status, body } = await rawRequest('/auth/refresh', {
        method: 'POST',
        body: { refreshToken },
        auth: false,
      });
      const pair = status === 200 && isRecord(body) && body.success === true ? tokenPair(body.data) : null;
      if (pair) {
        tokenStore.store(pair.accessToken, pair.refreshToken);
        return true;
      }
      tokenStore.clear();
      return false;
    } finally {
      // Cleared before any waiting request resumes.
      renewalInFlight = null;
    }
  })();
  return renewalInFlight;
}

/**
 * Sends the request and returns the whole envelope of a success. A 401 on an
 * authenticated call renews the pair once and repeats the request once; the
 * repeat is built afresh so it carries the new token.
 */
export async function requestEnvelope<T>(
  path: string,
  options: RequestOptions,
  repeat = false,
): Promise<ApiEnvelope<T>> {
  const { status, body } = await rawRequest(path, options);
  if (status === 401 && options.auth !== false && !repeat && (await renewTokens())) {
    return requestEnvelope<T>(path, options, true);
  }
  if (!isRecord(body) || body.success !== true) throw ApiError.fromAnswer(status, body);
  return body as unknown as ApiEnvelope<T>;
}

export async function apiRequest<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const envelope = await requestEnvelope<T>(path, options);
  return envelope.data as T;
}

export async function apiRequestPaged<T = unknown>(path: string, options: RequestOptions = {}): Promise<Paged<T>> {
  const envelope = await requestEnvelope<T>(path, options);
  return { data: envelope.data as T, meta: envelope.meta };
}
