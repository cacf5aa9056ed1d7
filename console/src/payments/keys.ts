import { queryKeys, type Scope } from '../shared/queryKeys';

// The status of a prompt is never invalidated, only polled.
export const paymentStatusKeys = queryKeys<[bookingCode: string]>('paymentStatus');
// Only the verification and link of the payments page invalidate these.
export const pendingManualPaymentKeys = queryKeys<[propertyId: Scope]>('pendingManualPayments');
export const unmatchedPaymentKeys = queryKeys<[propertyId: Scope]>('unmatchedPayments');
// A booking's payments: cash, a completed prompt and a settled refund refresh them.
export const bookingPaymentKeys = queryKeys<[propertyId: Scope, bookingId: string]>('payments');
