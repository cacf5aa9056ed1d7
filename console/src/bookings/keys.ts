import { queryKeys, type Scope } from '../shared/queryKeys';
import type { BookingListParams } from './api';

// Lists and single reads have keys of their own, so a change can refresh one
// without the other.
export const bookingListKeys = queryKeys<[propertyId: Scope, params: BookingListParams]>('bookings');
export const bookingKeys = queryKeys<[propertyId: Scope, id: string]>('booking');
export const bookingPaymentKeys = queryKeys<[propertyId: Scope, bookingId: string]>('payments');
// Never invalidated: the dashboard keeps what it read until it is shown again.
export const overdueArrivalKeys = queryKeys<[propertyId: Scope, yesterday: string]>('overdueArrivals');
export const pendingApplicantKeys = queryKeys<[]>('pendingApplicants');
