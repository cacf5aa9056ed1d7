import type { RevenueRow } from './api';

const pad = (n: number) => String(n).padStart(2, '0');
const day = (date: Date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

/** The first calendar day of the current month, in local time, as "YYYY-MM-DD". */
export function firstDayOfMonth(now = new Date()): string {
  return day(new Date(now.getFullYear(), now.getMonth(), 1));
}

/** The last calendar day of the current month, in local time, as "YYYY-MM-DD". */
export function lastDayOfMonth(now = new Date()): string {
  // Day 0 of the next month is this month's last.
  return day(new Date(now.getFullYear(), now.getMonth() + 1, 0));
}

/** The bar's fill colour for an occupancy percentage. */
export function occupancyColor(pct: number): string {
  if (pct >= 75) return '#2F6B4F';
  if (pct >= 40) return '#B8860B';
  return '#8A93A3';
}

export interface RevenueTotals {
  booked: number;
  collected: number;
  outstanding: number;
}

export function revenueTotals(rows: readonly RevenueRow[]): RevenueTotals {
  return rows.reduce(
    (sum, row) => ({
      booked: sum.booked + Number(row.bookedRevenue),
      collected: sum.collected + Number(row.collectedRevenue),
      outstanding: sum.outstanding + Number(row.outstandingRevenue),
    }),
    { booked: 0, collected: 0, outstanding: 0 },
  );
}
