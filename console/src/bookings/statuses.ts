import type { BookingStatus } from './api';

export const BOOKING_STATUSES: readonly BookingStatus[] = [
  'pending_payment',
  'confirmed',
  'checked_in',
  'checked_out',
  'cancelled',
  'no_show',
  'expired',
];

/** The next statuses the console offers, in button order; final statuses have none. */
export const BOOKING_STATUS_TRANSITIONS: Readonly<Record<BookingStatus, readonly BookingStatus[]>> = {
  pending_payment: ['confirmed', 'cancelled'],
  confirmed: ['checked_in', 'cancelled', 'no_show'],
  checked_in: ['checked_out'],
  checked_out: [],
  cancelled: [],
  no_show: [],
  expired: [],
};

export const BOOKING_STATUS_COLORS: Readonly<Record<BookingStatus, string>> = {
  pending_payment: 'yellow',
  confirmed: 'green',
  checked_in: 'blue',
  checked_out: 'gray',
  cancelled: 'red',
  no_show: 'red',
  expired: 'gray',
};

// The service may send a status the console does not know; it has no entry,
// and a name such as "constructor" must not find one on the prototype.
function entry<T>(table: Readonly<Record<string, T>>, status: string): T | undefined {
  return Object.hasOwn(table, status) ? table[status] : undefined;
}

export const nextStatuses = (status: string) => entry(BOOKING_STATUS_TRANSITIONS, status);
export const statusColor = (status: string) => entry(BOOKING_STATUS_COLORS, status);

/** "pending_payment" reads "pending payment": the first "_" becomes a blank. */
export const formatStatusLabel = (status: string) => status.replace('_', ' ');

/** The status filter's options; the empty value means every status. */
export const BOOKING_STATUS_OPTIONS: ReadonlyArray<{ value: BookingStatus | ''; label: string }> = [
  { value: '', label: 'All statuses' },
  { value: 'pending_payment', label: 'Pending payment' },
  { value: 'confirmed', label: 'Confirmed' },
  { value: 'checked_in', label: 'Checked in' },
  { value: 'checked_out', label: 'Checked out' },
  { value: 'cancelled', label: 'Cancelled' },
  { value: 'no_show', label: 'No show' },
  { value: 'expired', label: 'Expired' },
];

export const isBookingStatus = (value: unknown): value is BookingStatus =>
  BOOKING_STATUSES.includes(value as BookingStatus);

/** A balance is owed when its numeric value is above 0, whether it came as a number or as "0.00". */
export const owes = (balanceDue: number | string) => Number(balanceDue) > 0;
