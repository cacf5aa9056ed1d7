import { formatDate } from './formatDate';

// This suite also runs under a zone west and a zone east of Greenwich; the
// first case proves the zone really is the one its run asked for.
const side = process.env.TZ_SIDE;

it.runIf(side !== undefined)(`runs ${side} of Greenwich`, () => {
  const offset = new Date(2025, 2, 5, 12).getTimezoneOffset();
  expect(side === 'west' ? offset > 0 : offset < 0).toBe(true);
});

it.each([
  ['2025-03-05', '5 Mar 2025'],
  ['2025-01-01', '1 Jan 2025'],
  ['2024-12-31', '31 Dec 2024'],
  ['2024-02-29', '29 Feb 2024'],
  ['2025-03-30', '30 Mar 2025'],
  ['2025-11-02', '2 Nov 2025'],
])('%s is shown as %s', (value, expected) => {
  expect(formatDate(value)).toBe(expected);
});

it('shows a value with a time of day by its local calendar day', () => {
  const value = '2025-03-05T23:30:00Z';
  const local = new Date(value);
  const expected = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric' }).format(
    new Date(local.getFullYear(), local.getMonth(), local.getDate()),
  );
  expect(formatDate(value)).toBe(expected);
  if (side === 'east') expect(expected).toBe('6 Mar 2025');
  if (side === 'west') expect(expected).toBe('5 Mar 2025');
});

it.each(['', 'soon', '2025-13-45', '2025-02-30', '2025-3-5x'])(
  'returns %j, which names no date, unchanged',
  (value) => {
    expect(formatDate(value)).toBe(value);
  },
);
