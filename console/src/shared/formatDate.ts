const DAY_MONTH_YEAR = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric' });
const CALENDAR_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * A "YYYY-MM-DD" day as "5 Mar 2025". Parsing such a text with Date would
 * read it as midnight UTC and show the day before west of Greenwich, so the
 * day is built in local time from its parts. A value with a time of day is
 * shown by the local day it falls on; one that names no date is returned as
 * it came.
 */
export function formatDate(value: string): string {
  const day = CALENDAR_DAY.exec(value);
  const date = day ? localNoon(Number(day[1]), Number(day[2]), Number(day[3])) : new Date(value);
  return date === null || Number.isNaN(date.getTime()) ? value : DAY_MONTH_YEAR.format(date);
}

// Noon, so no daylight-saving jump can move the day; a day that does not
// exist (30 February) gives null rather than rolling into the next month.
function localNoon(year: number, month: number, day: number): Date | null {
  const date = new Date(year, month - 1, day, 12);
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day ? date : null;
}
