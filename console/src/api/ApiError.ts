/** An answer of the service that is not a success. */
export class ApiError extends Error {
  readonly status: number;
  readonly code?: string;

  constructor(message: string, status: number, code?: string) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
  }

  /** Builds the error from an answer's status and (possibly missing) envelope. */
  static fromAnswer(status: number, body: unknown): ApiError {
    const error = isRecord(body) && isRecord(body.error) ? body.error : undefined;
    const message = typeof error?.message === 'string' && error.message !== '' ? error.message : undefined;
    const code = typeof error?.code === 'string' ? error.code : undefined;
    return new ApiError(message ?? `Request failed (${status})`, status, code);
  }
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
