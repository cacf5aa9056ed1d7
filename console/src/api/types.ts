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
