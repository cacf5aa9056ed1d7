import type { BookingListParams } from './api';

// Lists and single reads have keys of their own, so a change can refresh one
// without the other.
export const bookingKeys = {
  lists: ['bookings'] as const,
  list: (propertyId: string | undefined, params: BookingListParams) => ['bookings', propertyId, params] as const,
  ones: ['booking'] as const,
  one: (propertyId: string | undefined, id: string) => ['booking', propertyId, id] as const,
  paymentLists: ['payments'] as const,
  payments: (propertyId: string | undefined, bookingId: string) => ['payments', propertyId, bookingId] as const,
  // Never invalidated: the dashboard keeps what it read until it is shown again.
  overdue: (propertyId: string | undefined, yesterday: string) => ['overdueArrivals', propertyId, yesterday] as const,
  applicants: ['pendingApplicants'] as const,
};
