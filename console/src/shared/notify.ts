import { notifications } from '@mantine/notifications';

export interface NotifyPlace {
  /** Milliseconds; the host's default (2.5 s) when left out. */
  autoClose?: number;
  /** The host's default (top right) when left out. */
  position?: 'top-right';
}

/** A green notification with the change's fixed sentence. */
export function notifySuccess(message: string, place: NotifyPlace = {}) {
  notifications.show({ color: 'green', message, ...place });
}

/** A red notification carrying the failure's own message. */
export function notifyFailure(error: unknown, place: NotifyPlace = {}, fallback?: string) {
  notifications.show({ color: 'red', message: errorMessage(error, fallback), ...place });
}

/**
 * The message of an ApiError or of the webview's own fetch failure; the
 * fallback stands in for a failure that carries none.
 */
export function errorMessage(error: unknown, fallback = 'Something went wrong.'): string {
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'string' && error !== '') return error;
  return fallback;
}
