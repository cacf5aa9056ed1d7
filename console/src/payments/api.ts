import { apiRequest } from '../api/client';
import type { Amount } from '../shared/amount';
import type { Scope } from '../shared/queryKeys';

export type PaymentStatus = 'initiated' | 'pending' | 'completed' | 'failed' | 'reversed';

/** Statuses that will not change again; every other value keeps a poll going. */
export const TERMINAL_PAYMENT_STATUSES: readonly string[] = ['completed', 'failed', 'reversed'];

export const isTerminalPaymentStatus = (status: unknown) => TERMINAL_PAYMENT_STATUSES.includes(status as string);

export interface PaymentStatusRecord {
  status: PaymentStatus;
  mpesaReceiptNumber?: string | null;
}

/** What a prompt asks for, or what a recorded payment was for; the service works out the sum. */
export type AmountType = 'deposit' | 'balance' | 'full';

export interface UnmatchedPayment {
  id: string;
  amount: Amount;
  currency: string;
  phoneNumber: string;
  mpesaReceiptNumber: string;
}

/** One payment of a booking, as its payments list and the manual-payment list give it. */
export interface Payment {
  id: string;
  type: AmountType;
  amount: Amount;
  currency: string;
  provider: string;
  status: PaymentStatus;
  mpesaReceiptNumber?: string | null;
  phoneNumber: string;
}

export type RefundStatus = 'requested' | 'completed' | 'rejected';

export interface Refund {
  id: string;
  status: RefundStatus;
}

export type VerifyAction = 'confirm' | 'reject';

// The prompt and its status read are the service's public calls: the booking
// code alone names the booking, so they carry neither token nor scope, and a
// 401 to them is an ordinary failure.
export async function initiateStkPush(bookingCode: string, phoneNumber: string, amountType: AmountType): Promise<void> {
  await apiRequest('/payments/mpesa/stkpush', {
    method: 'POST',
    body: { bookingCode, phoneNumber, amountType },
    auth: false,
  });
}

export function getPaymentStatus(bookingCode: string): Promise<PaymentStatusRecord> {
  return apiRequest<PaymentStatusRecord>(`/payments/${bookingCode}/status`, { auth: false });
}

export function listPayments(propertyId: Scope, isManual: boolean, status: string): Promise<Payment[]> {
  return apiRequest<Payment[]>('/admin/payments', { query: { propertyId, isManual: String(isManual), status } });
}

export function listBookingPayments(bookingId: string, propertyId: Scope): Promise<Payment[]> {
  return apiRequest<Payment[]>('/admin/payments', { query: { bookingId, propertyId } });
}

export function createRefund(paymentId: string, amount: number, reason: string, propertyId: Scope): Promise<Refund> {
  return apiRequest<Refund>(`/admin/payments/${paymentId}/refund`, {
    method: 'POST',
    body: { amount, reason },
    query: { propertyId },
  });
}

export async function updateRefundStatus(refundId: string, status: RefundStatus, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/refunds/${refundId}/status`, { method: 'PATCH', body: { status }, query: { propertyId } });
}

export async function verifyManualPayment(paymentId: string, action: VerifyAction, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/payments/${paymentId}/verify-manual`, {
    method: 'PATCH',
    body: { action },
    query: { propertyId },
  });
}

export async function recordPayment(
  bookingId: string,
  amount: number,
  type: AmountType,
  propertyId: Scope,
): Promise<void> {
  await apiRequest(`/admin/bookings/${bookingId}/record-payment`, {
    method: 'POST',
    body: { amount, type },
    query: { propertyId },
  });
}

export function listUnmatchedPayments(propertyId: Scope): Promise<UnmatchedPayment[]> {
  return apiRequest<UnmatchedPayment[]>('/admin/payments/unmatched', { query: { propertyId } });
}

export async function assignUnmatchedPayment(paymentId: string, bookingId: string, propertyId: Scope): Promise<void> {
  await apiRequest(`/admin/payments/unmatched/${paymentId}/assign`, {
    method: 'POST',
    body: { bookingId },
    query: { propertyId },
  });
}

/** Not scoped: the callback addresses serve every property. */
export async function registerC2bUrls(baseUrl: string): Promise<void> {
  await apiRequest('/admin/mpesa/register-c2b-urls', { method: 'POST', body: { baseUrl } });
}
