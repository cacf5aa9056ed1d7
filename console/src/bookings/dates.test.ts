import {
  daysOverdue,
  daysUntil,
  formatStayDate,
  nightsBetween,
  stayNights,
  todayIsoDate,
  yesterdayIsoDate,
} from './dates';

// This suite also runs under a zone far west (UTC-8/-7) and far east (UTC+14)
// of Greenwich; TZ_SIDE names the one in force, unset in the main run (UTC).
const side = (process.env.TZ_SIDE ?? 'utc') as 'utc' | 'west' | 'east';

afterEach(() => vi.useRealTimers());
const at = (iso: string) => vi.useFakeTimers({ toFake: ['Date'], now: new Date(iso) });

describe('the UTC dates of the dashboard', () => {
  it.each([
    // Just before and just after midnight UTC: the local wall clock plays no part.
    ['2025-03-05T23:59:59.999Z', '2025-03-05', '2025-03-04'],
    ['2025-03-06T00:00:00.000Z', '2025-03-06', '2025-03-05'],
    // 00:30 on 6 March in the far east, 16:30 on 5 March in the far west.
    ['2025-03-05T10:30:00.000Z', '2025-03-05', '2025-03-04'],
    ['2025-03-01T00:10:00.000Z', '2025-03-01', '2025-02-28'],
  ])('at %s today is %s and yesterday %s', (now, today, yesterday) => {
    at(now);
    expect(todayIsoDate()).toBe(today);
    expect(yesterdayIsoDate()).toBe(yesterday);
  });

  it.each([
    ['2025-03-05T11:59:59.000Z', 1],
    ['2025-03-05T12:00:00.000Z', 2],
    ['2025-03-06T11:00:00.000Z', 2],
    ['2025-03-04T06:00:00.000Z', 1],
    // Not due yet still counts one day.
    ['2025-03-01T00:00:00.000Z', 1],
  ])('a booking due on 4 March is, at %s, %i day(s) overdue', (now, days) => {
    at(now);
    expect(daysOverdue('2025-03-04')).toBe(days);
  });

  it.each([
    ['2025-03-05', '2025-03-08', 3],
    ['2025-03-05', '2025-03-05', 0],
    ['2025-03-08', '2025-03-05', 0],
    // Across the spring change in the western zone and the month's end.
    ['2025-03-08', '2025-03-10', 2],
    ['2025-02-27', '2025-03-02', 3],
  ])('from %s to %s is %i night(s)', (checkIn, checkOut, nights) => {
    expect(nightsBetween(checkIn, checkOut)).toBe(nights);
  });
});

describe('the local dates of the in-house list and the detail dialog', () => {
  // 23:30 UTC on 5 March: still the 5th in the west and in UTC, already the 6th in the east.
  const moment = '2025-03-05T23:30:00.000Z';
  const localToday = { utc: '2025-03-05', west: '2025-03-05', east: '2025-03-06' }[side];

  it.each([
    ['2025-03-05', { utc: 0, west: 0, east: -1 }],
    ['2025-03-06', { utc: 1, west: 1, east: 0 }],
    ['2025-03-09', { utc: 4, west: 4, east: 3 }],
    ['2025-03-01', { utc: -4, west: -4, east: -5 }],
  ])('counts the nights left to %s from the local date', (checkOut, expected) => {
    at(moment);
    expect(daysUntil(checkOut)).toBe(expected[side]);
    expect(daysUntil(localToday)).toBe(0);
  });

  it.each([
    ['2025-03-05', '2025-03-08', 3],
    ['2025-03-08', '2025-03-10', 2],
    ['2025-10-31', '2025-11-03', 3],
    ['2025-03-08', '2025-03-05', -3],
  ])('a stay from %s to %s has %i night(s) whatever the zone', (checkIn, checkOut, nights) => {
    expect(stayNights(checkIn, checkOut)).toBe(nights);
  });

  it('shows a stay date as its own calendar day', () => {
    expect(formatStayDate('2025-03-05')).toBe('Mar 5, 2025');
    expect(formatStayDate('2025-12-31')).toBe('Dec 31, 2025');
  });
});
