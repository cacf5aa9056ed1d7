import dayjs from 'dayjs';

const DAY_MS = 86_400_000;
const CALENDAR_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The first ten characters of the moment's ISO form: its UTC calendar date. */
const utcDate = (ms: number) => new Date(ms).toISOString().slice(0, 10);

/** Today's UTC date, "YYYY-MM-DD"; east of Greenwich it lags the wall calendar after local midnight. */
export const todayIsoDate = () => utcDate(Date.now());

/** The UTC date of the moment one day before now. */
export const yesterdayIsoDate = () => utcDate(Date.now() - DAY_MS);

// A "YYYY-MM-DD" text parsed by Date stands for midnight UTC of that day.
const utcMidnight = (date: string) => Date.parse(date);

/** Nights of a stay by UTC midnights, rounded, never below 0. */
export function nightsBetween(checkInDate: string, checkOutDate: string): number {
  return Math.max(0, Math.round((utcMidnight(checkOutDate) - utcMidnight(checkInDate)) / DAY_MS));
}

/** Days since midnight UTC of the check-in date, rounded, never below 1. */
export function daysOverdue(checkInDate: string): number {
  return Math.max(1, Math.round((Date.now() - utcMidnight(checkInDate)) / DAY_MS));
}

// Whole calendar days between two local dates, counted on their day numbers
// so that a daylight-saving night (23 or 25 hours) still counts as one.
function dayNumber(year: number, month: number, day: number) {
  return Date.UTC(year, month - 1, day) / DAY_MS;
}

function localDayNumber(date: string): number {
  const parts = CALENDAR_DAY.exec(date);
  return parts ? dayNumber(Number(parts[1]), Number(parts[2]), Number(parts[3])) : Number.NaN;
}

/** Nights left: local calendar days from today to the check-out date; 0 on the day, negative once past. */
export function daysUntil(checkOutDate: string): number {
  const now = new Date();
  return localDayNumber(checkOutDate) - dayNumber(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

/** The stay's nights as the detail dialog counts them: local calendar days, negative when reversed. */
export function stayNights(checkInDate: string, checkOutDate: string): number {
  return Math.trunc(localDayNumber(checkOutDate) - localDayNumber(checkInDate));
}

/** "Mar 5, 2025", the day read as a local calendar date. */
export const formatStayDate = (date: string) => dayjs(date).format('MMM D, YYYY');
