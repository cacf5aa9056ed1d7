import { firstDayOfMonth, lastDayOfMonth, occupancyColor, revenueTotals } from './range';

// The suite runs under UTC and under zones west and east of Greenwich, so the
// local month is taken as each zone sees it.
it.each([
  { now: new Date(2025, 2, 1, 0, 5), from: '2025-03-01', to: '2025-03-31' },
  { now: new Date(2025, 2, 31, 23, 55), from: '2025-03-01', to: '2025-03-31' },
  { now: new Date(2024, 1, 10, 12), from: '2024-02-01', to: '2024-02-29' },
  { now: new Date(2023, 1, 28, 23, 59), from: '2023-02-01', to: '2023-02-28' },
  { now: new Date(2025, 11, 31, 23, 59), from: '2025-12-01', to: '2025-12-31' },
])('the month of $now runs from $from to $to in local time', ({ now, from, to }) => {
  expect(firstDayOfMonth(now)).toBe(from);
  expect(lastDayOfMonth(now)).toBe(to);
});

it.each([
  [120, '#2F6B4F'],
  [75, '#2F6B4F'],
  [74.9, '#B8860B'],
  [40, '#B8860B'],
  [39.9, '#8A93A3'],
  [0, '#8A93A3'],
])('an occupancy of %s draws %s', (pct, color) => {
  expect(occupancyColor(pct)).toBe(color);
});

it('adds the revenue rows from 0', () => {
  expect(revenueTotals([])).toEqual({ booked: 0, collected: 0, outstanding: 0 });
  const row = (booked: number, collected: number, outstanding: number) => ({
    roomTypeId: String(booked),
    roomTypeName: 'Room',
    bookedRevenue: booked,
    collectedRevenue: collected,
    outstandingRevenue: outstanding,
  });
  expect(revenueTotals([row(1000.5, 500, 500.5), row(200, 200, 0)])).toEqual({
    booked: 1200.5,
    collected: 700,
    outstanding: 500.5,
  });
});
