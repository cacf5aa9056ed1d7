import type { RefundTier, RefundTierCutoff } from './api';

export const REFUND_TIER_CUTOFFS: ReadonlyArray<{ value: RefundTierCutoff; label: string }> = [
  { value: 'days_before', label: 'Days before' },
  { value: 'hours_before', label: 'Hours before' },
];

/** One line of the new-policy dialog; becomes one RefundTier when sent. */
export interface TierRow {
  /** Keeps React's row identity across removals; never sent. */
  key: string;
  type: RefundTierCutoff;
  value: number | string;
  refund_pct: number | string;
}

let rowCounter = 0;
export function tierRow(type: RefundTierCutoff, value: number, refundPct: number): TierRow {
  rowCounter += 1;
  return { key: `tier-${rowCounter}`, type, value, refund_pct: refundPct };
}

/** The row's one cutoff key holding its value, then refund_pct. */
export function toRefundTier(row: TierRow): RefundTier {
  const cutoff = row.type === 'hours_before' ? { hours_before: Number(row.value) } : { days_before: Number(row.value) };
  return { ...cutoff, refund_pct: Number(row.refund_pct) };
}

/** "15d → 100%", or "48h → 0%" for a tier counted in hours. */
export function tierLabel(tier: RefundTier): string {
  const cutoff =
    'days_before' in tier && tier.days_before !== undefined
      ? `${tier.days_before}d`
      : `${(tier as { hours_before: number }).hours_before}h`;
  return `${cutoff} → ${tier.refund_pct}%`;
}
