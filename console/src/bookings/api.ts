import { apiRequest, apiRequestPaged } from '../api/client';
import type { Paged } from '../api/types';
import type { Amount } from '../shared/amount';
import type { Scope } from '../shared/queryKeys';

/** Always listed in this order; "expired" comes from the service alone. */
export type BookingStatus =
  'pending_payment' | 'confirmed' | 'checked_in' | 'checked_out' | 'cancelled' | 'no_show' | 'expired';

export interface Booking {
  id: string;
  bookingCode: string;
  status: BookingStatus;
  guestFirstName: string;
  guestLastName: string;
  guestEmail: string;
  guestPhone: string;
  /** "YYYY-MM-DD", no time part. */
  checkInDate: string;
  checkOutDate: string;
  numAdults: number;
  numChildren: number;
  numRooms: number;
  roomNumbers: string[];
  roomTypeId: string;
  subtotal: Amount;
  amountPaid: Amount;
  balanceDue: Amount;
  currency: string;
  specialRequests?: string | null;
}

export interface BookingListParams {
  page?: number;
  pageSize?: number;
  status?: BookingStatus;
  /** Bounds on the check-in date, both inclusive. */
  from?: string;
  to?: string;
  search?: string;
  roomNumber?: string;
}

/** "mpesa_now" is the walk-in form's own choice and never goes out. */
export type PaymentCollected = 'none' | 'cash' | 'mpesa';

/** Sent with its fields in this order. */
export interface ManualBookingInput {
  roomTypeId: string;
  checkInDate: string;
  checkOutDate: string;
  guestFirstName: string;
  guestLastName: string;
  guestEmail: string;
  guestPhone: string;
  paymentCollected: PaymentCollected | null;
}

// The members go out in the caller's order, the scope last.
export function listBookings(params: BookingListParams, propertyId: Scope): Promise<Paged<Booking[]>> {
  return apiRequestPaged<Booking[]>('/admin/bookings', { query: { ...params, propertyId } });
}

export function getBooking(id: string, propertyId: Scope): Promise<Booking> {
  return apiRequest<Booking>(`/admin/bookings/${id}`, { query: { propertyId } });
}

export async function updateBookingStatus(id: string, status: BookingStatus, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/bookings/${id}/status`, { method: 'PATCH', body: { status }, query: { propertyId } });
}

export async function assignRoom(bookingId: string, roomId: string, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/bookings/${bookingId}/assign-room`, {
    method: 'POST',
    body: { roomId },
    query: { propertyId },
  });
}

export function createManualBooking(input: ManualBookingInput, propertyId: Scope): Promise<Booking> {
  const {
    roomTypeId,
    checkInDate,
    checkOutDate,
    guestFirstName,
    guestLastName,
    guestEmail,
    guestPhone,
    paymentCollected,
  } = input;
  return apiRequest<Booking>('/admin/bookings/manual', {
    method: 'POST',
    body: {
      roomTypeId,
      checkInDate,
      checkOutDate,
      guestFirstName,
      guestLastName,
      guestEmail,
      guestPhone,
      paymentCollected,
    },
    query: { propertyId },
  });
}
