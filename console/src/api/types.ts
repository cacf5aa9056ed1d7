export type QueryValue = string | number | boolean | null | undefined;

export interface RequestOptions {
  method?: string;
  /** Sent as JSON, or unchanged when `isForm` is set. */
  body?: unknown;
  /** Absent, null and empty values are left out of the URL. */
  query?: Record<string, QueryValue>;
  /** false: no bearer token and no renewal on 401 (calls open to signed-out users). */
  auth?: boolean;
  /** The body is multipart form data; the webview writes its content type. */
  isForm?: boolean;
}

export interface ListMeta {
  total: number;
  pageSize: number;
}

export interface ApiEnvelope<T = unknown> {
  success: boolean;
  data?: T;
  meta?: ListMeta;
  error?: { message?: string; code?: string };
}

export interface Paged<T> {
  data: T;
  meta: ListMeta | undefined;
}

/** The token pair handed out by sign-in, renewal and invitation acceptance. */
export interface AuthTokens {
  accessToken: string;
  refreshToken: string;
}

/**
 * Where the client reads the tokens as each request is built and keeps a
 * renewed pair; the console hands it the sign-in store at start-up.
 */
export interface TokenStore {
  current(): { accessToken: string | null; refreshToken: string | null };
  store(accessToken: string, refreshToken: string): void;
  /** A renewal was refused: the user is signed out. */
  clear(): void;
}
