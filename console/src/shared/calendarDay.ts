const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** True for a "YYYY-MM-DD" text that names a day of the calendar (not 30 February). */
export function isCalendarDay(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const parts = DAY.exec(value);
  if (!parts) return false;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  // Computed in UTC so no zone or daylight-saving change can move the day.
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/**
 * Reads a typed date field: only a real calendar day in "YYYY-MM-DD" form
 * counts, kept as the text that names it, so no zone can shift it.
 */
export function parseCalendarDay(text: string): string | null {
  const trimmed = text.trim();
  return isCalendarDay(trimmed) ? trimmed : null;
}
