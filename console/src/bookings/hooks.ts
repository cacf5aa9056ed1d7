import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  assignRoom,
  createManualBooking,
  createRefund,
  getBooking,
  listBookingPayments,
  listBookings,
  listPendingApplicants,
  updateBookingStatus,
  updateRefundStatus,
  type BookingListParams,
  type BookingStatus,
  type ManualBookingInput,
  type RefundStatus,
} from './api';
import { yesterdayIsoDate } from './dates';
import { bookingKeys, bookingListKeys, bookingPaymentKeys, overdueArrivalKeys, pendingApplicantKeys } from './keys';

export function useBookings(params: BookingListParams) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: bookingListKeys.of(propertyId, params),
    queryFn: () => listBookings(params, propertyId),
  });
}

export function useBooking(id: string | null | undefined) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: bookingKeys.of(propertyId, id ?? ''),
    queryFn: () => getBooking(id ?? '', propertyId),
    enabled: Boolean(id),
  });
}

export function useBookingPayments(bookingId: string | null | undefined) {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: bookingPaymentKeys.of(propertyId, bookingId ?? ''),
    queryFn: () => listBookingPayments(bookingId ?? '', propertyId),
    enabled: Boolean(bookingId),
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

export function usePendingApplicants() {
  return useQuery({ queryKey: pendingApplicantKeys.of(), queryFn: listPendingApplicants });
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

export function useCreateRefund() {
  return useScopedMutation(
    ({ paymentId, amount, reason }: { paymentId: string; amount: number; reason: string }, propertyId) =>
      createRefund(paymentId, amount, reason, propertyId),
    { waitForRefetch: false },
  );
}

export function useUpdateRefundStatus() {
  return useScopedMutation(
    ({ refundId, status }: { refundId: string; status: RefundStatus }, propertyId) =>
      updateRefundStatus(refundId, status, propertyId),
    { invalidate: useInvalidate(bookingPaymentKeys), waitForRefetch: true },
  );
}
