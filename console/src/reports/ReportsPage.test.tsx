import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { renderApp } from '../test/renderApp';
import { signInAs, switchProperty, WILLOWMERE, LARKSPUR } from '../test/inventory';
import { refusal } from '../test/serviceLog';
import { fakeReports } from '../test/staff';

const user = userEvent.setup({ delay: null });

// Late on the last day of February: the month asked for is this one, to its 28th.
beforeEach(() => vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-02-28T23:30:00Z') }));
afterEach(() => vi.useRealTimers());
const MONTH = '?from=2026-02-01&to=2026-02-28';

const OCCUPANCY = [
  {
    roomTypeId: 't-1',
    roomTypeName: 'Garden Room',
    bookedRoomNights: 1240,
    availableRoomNights: 1550,
    occupancyPct: 80,
  },
  { roomTypeId: 't-2', roomTypeName: 'Suite', bookedRoomNights: 37, availableRoomNights: 31, occupancyPct: 120 },
  { roomTypeId: 't-3', roomTypeName: 'Cottage', bookedRoomNights: 12, availableRoomNights: 31, occupancyPct: 39.9 },
];
const REVENUE = [
  {
    roomTypeId: 't-1',
    roomTypeName: 'Garden Room',
    bookedRevenue: 37000,
    collectedRevenue: 9100,
    outstandingRevenue: 27900,
  },
  { roomTypeId: 't-2', roomTypeName: 'Suite', bookedRevenue: 6000, collectedRevenue: 6000, outstandingRevenue: 0 },
];

const cellsOf = (row: HTMLElement) =>
  within(row)
    .getAllByRole('cell')
    .map((cell) => cell.textContent);
const rowOf = (card: string, name: string) =>
  within(screen.getByText(card, { selector: 'p' }).closest('.mantine-Paper-root') as HTMLElement)
    .getByText(name)
    .closest('tr') as HTMLElement;
const fillOf = (row: HTMLElement) => within(row).getByRole('meter').firstElementChild as HTMLElement;

it('asks for the current month and shows both reports with their totals', async () => {
  signInAs('admin');
  const log = fakeReports({ occupancy: OCCUPANCY, revenue: REVENUE });
  renderApp('/reports');
  await waitFor(() => expect(screen.getAllByText('Garden Room')).toHaveLength(2));
  expect(log.calls.map((c) => `${c.path}${c.search}`).sort()).toEqual([
    `/admin/reports/occupancy${MONTH}`,
    `/admin/reports/revenue${MONTH}`,
  ]);
  await waitFor(() => expect(screen.getAllByText('Garden Room')).toHaveLength(2));

  expect(cellsOf(rowOf('Occupancy', 'Garden Room'))).toEqual(['Garden Room', '1,240', '1,550', '80%']);
  expect(cellsOf(rowOf('Occupancy', 'Suite'))[3]).toBe('120%');
  expect(fillOf(rowOf('Occupancy', 'Suite'))).toHaveStyle({ width: '100%', backgroundColor: '#2F6B4F' });
  expect(fillOf(rowOf('Occupancy', 'Cottage'))).toHaveStyle({ width: '39.9%', backgroundColor: '#8A93A3' });

  expect(cellsOf(rowOf('Revenue', 'Garden Room'))).toEqual(['Garden Room', '37,000', '9,100', '27,900']);
  expect(cellsOf(rowOf('Revenue', 'Total'))).toEqual(['Total', '43,000', '15,100', '27,900']);
  const zero = within(rowOf('Revenue', 'Suite')).getAllByRole('cell')[3].firstElementChild as HTMLElement;
  expect(zero).toHaveStyle({ color: 'var(--mantine-color-dimmed)' });
});

it('shows a refused report as its empty text and the other as it came', async () => {
  signInAs('admin');
  fakeReports({ occupancy: OCCUPANCY, revenue: REVENUE });
  server.use(http.get(`${API}/admin/reports/revenue`, () => refusal('Your role may not do this.', 403)));
  renderApp('/reports');
  expect(await screen.findByText('No data for this range.')).toBeInTheDocument();
  expect(screen.getByText('Cottage')).toBeInTheDocument();
});

it('loads both reports again for another property without touching the dates', async () => {
  signInAs('superadmin', LARKSPUR);
  const log = fakeReports({
    occupancy: OCCUPANCY,
    elsewhere: { [WILLOWMERE]: { occupancy: [{ ...OCCUPANCY[0], roomTypeName: 'Lake Lodge' }], revenue: [] } },
  });
  renderApp('/reports');
  await screen.findByText('Garden Room');
  await switchProperty(user, 'Willowmere Resort');
  expect(await screen.findByText('Lake Lodge')).toBeInTheDocument();
  const willowmere = log.calls.filter((c) => c.search.includes(WILLOWMERE));
  expect(willowmere.map((c) => c.path).sort()).toEqual(['/admin/reports/occupancy', '/admin/reports/revenue']);
  expect(willowmere[0].search).toBe(`${MONTH}&propertyId=${WILLOWMERE}`);
});
