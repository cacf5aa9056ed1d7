import { useState } from 'react';
import { errorMessage } from '../shared/notify';
import type { AmountType } from './api';
import { usePaymentStatus, useStkPush } from './hooks';

/** Where a prompt stands: not sent, sent and not yet answered, paid, or ended unpaid. */
export type PromptStage = 'unsent' | 'waiting' | 'paid' | 'failed';

/** No answer yet, "initiated" and "pending" wait; "completed" is paid; every other status failed. */
export function promptStage(sent: boolean, status: string | undefined): PromptStage {
  if (!sent) return 'unsent';
  if (status === undefined || status === 'initiated' || status === 'pending') return 'waiting';
  return status === 'completed' ? 'paid' : 'failed';
}

/**
 * The M-Pesa prompt for one booking, as both the detail and the walk-in
 * dialog offer it: send it to a phone, follow its status, try again. A
 * refused request is kept as `error` for the prompt area, with no
 * notification; each dialog draws the stages in its own way.
 */
export function usePaymentPrompt(bookingCode: string | null | undefined) {
  const [sent, setSent] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const stkPush = useStkPush();
  const status = usePaymentStatus(bookingCode, sent);

  const send = (phoneNumber: string, amountType: AmountType) => {
    if (!bookingCode || phoneNumber === '') return;
    setError(null);
    stkPush.mutate(
      { bookingCode, phoneNumber, amountType },
      { onSuccess: () => setSent(true), onError: (failure) => setError(errorMessage(failure)) },
    );
  };

  /** Back to not sent, the error cleared: "Try Again", and the walk-in dialog's reset. */
  const reset = () => {
    setSent(false);
    setError(null);
  };

  return {
    stage: promptStage(sent, status.data?.status),
    receipt: status.data?.mpesaReceiptNumber ?? '',
    error,
    sending: stkPush.isPending,
    send,
    reset,
  };
}
