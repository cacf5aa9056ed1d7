// Only the verification and link of the payments page invalidate these; the
// status of a prompt is never invalidated, only polled.
export const paymentKeys = {
  status: (bookingCode: string) => ['paymentStatus', bookingCode] as const,
  pendingManual: ['pendingManualPayments'] as const,
  pendingManualOf: (propertyId: string | undefined) => ['pendingManualPayments', propertyId] as const,
  unmatched: ['unmatchedPayments'] as const,
  unmatchedOf: (propertyId: string | undefined) => ['unmatchedPayments', propertyId] as const,
};
