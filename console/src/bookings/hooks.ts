import { useQuery, type QueryKey } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { bookingKeys, bookingListKeys } from '../shared/bookingKeys';
import { useInvalidate, type Scope } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  assignRoom,
  createManualBooking,
  getBooking,
  listBookings,
  updateBookingStatus,
  type BookingListParams,
  type BookingStatus,
  type ManualBookingInput,
} from './api';
import { yesterdayIsoDate } from './dates';
import { overdueArrivalKeys } from './keys';

export function useBookings(params: BookingListParams) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: bookingListKeys.of(propertyId, params),
    queryFn: () => listBookings(params, propertyId),
  });
}

/**
 * A list read under a key of the caller's own (the dashboard's), made from
 * the scope: no change refreshes it, so it shows what was read when the page
 * was last shown.
 */
export function useBookingsSnapshot(keyOf: (propertyId: Scope) => QueryKey, params: BookingListParams) {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: keyOf(propertyId), queryFn: () => listBookings(params, propertyId) });
}

export function useBooking(id: string | null | undefined) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: bookingKeys.of(propertyId, id ?? ''),
    queryFn: () => getBooking(id ?? '', propertyId),
    enabled: Boolean(id),
  });
}

/** Confirmed bookings due on or before yesterday (UTC), first 50; the key moves on with the date. */
export function useOverdueArrivals() {
  const { propertyId } = usePropertyScope();
  const yesterday = yesterdayIsoDate();
  return useQuery({
    queryKey: overdueArrivalKeys.of(propertyId, yesterday),
    queryFn: () => listBookings({ status: 'confirmed', to: yesterday, pageSize: 50 }, propertyId),
  });
}

export function useUpdateBookingStatus() {
  return useScopedMutation(
    ({ id, status }: { id: string; status: BookingStatus }, propertyId) => updateBookingStatus(id, status, propertyId),
    { invalidate: useInvalidate(bookingListKeys, bookingKeys), waitForRefetch: false },
  );
}

export function useAssignRoom() {
  return useScopedMutation(
    ({ bookingId, roomId }: { bookingId: string; roomId: string }, propertyId) =>
      assignRoom(bookingId, roomId, propertyId),
    { invalidate: useInvalidate(bookingKeys), waitForRefetch: true },
  );
}

export function useCreateManualBooking() {
  return useScopedMutation((input: ManualBookingInput, propertyId) => createManualBooking(input, propertyId), {
    invalidate: useInvalidate(bookingListKeys),
    waitForRefetch: true,
  });
}
