import { useQuery, useQueryClient } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { bookingKeys, bookingListKeys } from '../shared/bookingKeys';
import { useInvalidate } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  assignUnmatchedPayment,
  createRefund,
  getPaymentStatus,
  initiateStkPush,
  isTerminalPaymentStatus,
  listBookingPayments,
  listPayments,
  listUnmatchedPayments,
  recordPayment,
  registerC2bUrls,
  updateRefundStatus,
  verifyManualPayment,
  type AmountType,
  type RefundStatus,
  type VerifyAction,
} from './api';
import { bookingPaymentKeys, paymentStatusKeys, pendingManualPaymentKeys, unmatchedPaymentKeys } from './keys';

const POLL_MS = 3000;

export function useStkPush() {
  // A public call: the booking code names the booking, so the scope is not sent.
  return useScopedMutation(
    ({ bookingCode, phoneNumber, amountType }: { bookingCode: string; phoneNumber: string; amountType: AmountType }) =>
      initiateStkPush(bookingCode, phoneNumber, amountType),
    { waitForRefetch: false },
  );
}

/**
 * Follows the prompt sent for a booking: reads at once when switched on, then
 * 3000 ms after each change of the read's state (an answer, a failure) until
 * the latest answer is terminal. The query library restarts its interval at
 * every such change and never doubles a read under way, and it does not poll
 * a hidden page. A completed payment refreshes the lists, the open booking and
 * its payments.
 */
export function usePaymentStatus(bookingCode: string | null | undefined, promptSent: boolean) {
  const queryClient = useQueryClient();
  const code = bookingCode ?? '';
  return useQuery({
    queryKey: paymentStatusKeys.of(code),
    queryFn: async () => {
      const record = await getPaymentStatus(code);
      if (record?.status === 'completed') {
        void queryClient.invalidateQueries({ queryKey: bookingListKeys.all });
        void queryClient.invalidateQueries({ queryKey: bookingKeys.all });
        void queryClient.invalidateQueries({ queryKey: bookingPaymentKeys.all });
      }
      return record;
    },
    enabled: promptSent && code !== '',
    refetchInterval: (query) => (isTerminalPaymentStatus(query.state.data?.status) ? false : POLL_MS),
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
    // The booking's paid and balance figures move with a completed refund.
    // Refunds are settled row by row: the tab keeps one change per refund.
    { invalidate: useInvalidate(bookingPaymentKeys, bookingKeys), waitForRefetch: true, overlapping: true },
  );
}

export function usePendingManualPayments() {
  const { propertyId } = usePropertyScope();
  return useQuery({
    queryKey: pendingManualPaymentKeys.of(propertyId),
    queryFn: () => listPayments(propertyId, true, 'pending'),
  });
}

export function useVerifyManualPayment() {
  return useScopedMutation(
    ({ paymentId, action }: { paymentId: string; action: VerifyAction }, propertyId) =>
      verifyManualPayment(paymentId, action, propertyId),
    {
      invalidate: useInvalidate(pendingManualPaymentKeys, bookingListKeys),
      waitForRefetch: false,
      busyUntilRead: true,
    },
  );
}

export function useRecordPayment() {
  return useScopedMutation(
    ({ bookingId, amount, type }: { bookingId: string; amount: number; type: AmountType }, propertyId) =>
      recordPayment(bookingId, amount, type, propertyId),
    { invalidate: useInvalidate(bookingKeys, bookingPaymentKeys, bookingListKeys), waitForRefetch: false },
  );
}

export function useUnmatchedPayments() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: unmatchedPaymentKeys.of(propertyId), queryFn: () => listUnmatchedPayments(propertyId) });
}

export function useAssignUnmatchedPayment() {
  return useScopedMutation(
    ({ paymentId, bookingId }: { paymentId: string; bookingId: string }, propertyId) =>
      assignUnmatchedPayment(paymentId, bookingId, propertyId),
    // The linked card leaves only once the list is read again.
    { invalidate: useInvalidate(unmatchedPaymentKeys, bookingListKeys), waitForRefetch: false, busyUntilRead: true },
  );
}

export function useRegisterC2bUrls() {
  // Not scoped to a property: the registration is the service's own.
  return useScopedMutation((baseUrl: string) => registerC2bUrls(baseUrl), { waitForRefetch: false });
}
