import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { booking, fakeFrontDesk } from '../test/frontDesk';
import { LARKSPUR, refusal, signInAs, switchProperty, WILLOWMERE } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { API, server } from '../test/server';

const user = userEvent.setup({ delay: null });

// 10:30 UTC on 6 March: already the 7th in the far east, still the 6th here.
const NOW = new Date('2025-03-06T10:30:00Z');

const BOOKINGS = [
  booking({ id: 'x1', status: 'cancelled', checkInDate: '2025-03-08', checkOutDate: '2025-03-07' }),
  booking({ id: 'r1', status: 'pending_payment', checkInDate: '2025-03-10', checkOutDate: '2025-03-12' }),
  booking({ id: 'r2', status: 'confirmed', checkInDate: '2025-03-06', guestFirstName: 'Today' }),
  booking({
    id: 'o1',
    status: 'confirmed',
    checkInDate: '2025-03-05',
    guestFirstName: 'Late',
    guestLastName: 'One',
    balanceDue: 9000,
  }),
  booking({ id: 'o2', status: 'confirmed', checkInDate: '2025-03-03', guestFirstName: 'Late', guestLastName: 'Two' }),
  booking({ id: 'h1', status: 'checked_in', checkInDate: '2025-03-01', checkOutDate: '2025-03-06' }),
  booking({ id: 'h2', status: 'checked_in', checkInDate: '2025-03-01', checkOutDate: '2025-03-07' }),
];

const cards = () => [...document.querySelectorAll('.mantine-SimpleGrid-root > *')].map((card) => card.textContent);

beforeEach(() => vi.useFakeTimers({ toFake: ['Date'], now: NOW }));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it.each([
  ['staff', 5, undefined],
  ['superadmin', 6, WILLOWMERE],
] as const)('shows a %s the counts on %i cards and asks each list in order', async (role, count, scope) => {
  signInAs(role, WILLOWMERE);
  const desk = fakeFrontDesk({
    bookings: BOOKINGS,
    applicants: [{ id: 'a1', firstName: 'A', lastName: 'B', email: 'a@b' }],
  });
  renderApp('/dashboard');
  expect(await screen.findByText('Signed in as ' + role + '.')).toBeInTheDocument();
  await waitFor(() => expect(cards()).toHaveLength(count));
  await waitFor(() =>
    expect(cards()).toEqual(
      [
        'Total bookings7',
        'Pending payment1',
        'Confirmed3',
        'Checking in today1',
        'Checking out today1',
        'Pending applicants1',
      ].slice(0, count),
    ),
  );
  const withScope = (search: string) => (scope ? `${search}&propertyId=${scope}` : search);
  const lists = desk.calls.filter((c) => c.path === '/admin/bookings').map((c) => c.search);
  expect(lists.sort()).toEqual(
    [
      '?page=1&pageSize=5',
      '?status=pending_payment&page=1&pageSize=1',
      '?status=confirmed&page=1&pageSize=1',
      '?status=confirmed&from=2025-03-06&to=2025-03-06&page=1&pageSize=1',
      '?status=checked_in&page=1&pageSize=100',
      '?status=confirmed&to=2025-03-05&pageSize=50',
    ]
      .map(withScope)
      .sort(),
  );
  expect(desk.calls.some((c) => c.path === '/admin/staff/pending')).toBe(true);
  // The recent list: nights by UTC midnights, 0 for a stay that ends before it starts.
  const recent = within(screen.getByRole('table'));
  expect(recent.getAllByRole('row')).toHaveLength(6);
  expect(
    within(recent.getByText('BK-X1').closest('tr')!)
      .getAllByRole('cell')
      .map((c) => c.textContent),
  ).toEqual(['Amina Otieno', 'BK-X1', '8 Mar 2025', '7 Mar 2025', '0', 'cancelled']);
});

it('lists overdue arrivals and settles them without asking, leaving the panel as it was read', async () => {
  signInAs('admin');
  const desk = fakeFrontDesk({ bookings: BOOKINGS });
  const confirm = vi.spyOn(window, 'confirm');
  const shown = recordNotifications();
  renderApp('/dashboard');
  expect(await screen.findByText('Needs Attention - 2 overdue arrival(s)')).toBeInTheDocument();
  const panel = within(screen.getByText(/Needs Attention/).closest('.mantine-Paper-root') as HTMLElement);
  const rowOf = (name: string) => panel.getByText(name).parentElement!.parentElement as HTMLElement;
  // Due yesterday, 34.5 hours before this 10:30 clock: rounded down to one day; due three days back: three.
  expect(within(rowOf('Late One')).getByText(/Was due/)).toHaveTextContent('Was due 5 Mar 2025 · 1 day(s) overdue');
  expect(within(rowOf('Late Two')).getByText('3 day(s) overdue')).toBeInTheDocument();
  desk.calls.length = 0;
  await user.click(within(rowOf('Late One')).getByRole('button', { name: 'Mark No-Show' }));
  await waitFor(() =>
    expect(shown.map((n) => [n.message, n.color])).toEqual([['Marked as no-show - room released.', 'green']]),
  );
  await user.click(within(rowOf('Late Two')).getByRole('button', { name: 'They arrived : Check In' }));
  await waitFor(() =>
    expect(shown.map((n) => n.message)).toEqual(['Marked as no-show - room released.', 'Checked in.']),
  );
  expect(desk.calls.map((c) => `${c.method} ${c.path} ${JSON.stringify(c.body)}`)).toEqual([
    'PATCH /admin/bookings/o1/status {"status":"no_show"}',
    'PATCH /admin/bookings/o2/status {"status":"checked_in"}',
  ]);
  expect(confirm).not.toHaveBeenCalled();
  expect(screen.getByText('Needs Attention - 2 overdue arrival(s)')).toBeInTheDocument();
});

it('shows no panel, zeros and "No bookings yet." when the reads fail', async () => {
  signInAs('admin');
  fakeFrontDesk();
  server.use(http.get(`${API}/admin/bookings`, () => refusal('Database unavailable', 500)));
  renderApp('/dashboard');
  expect(await screen.findByText('No bookings yet.')).toBeInTheDocument();
  await waitFor(() =>
    expect(cards()).toEqual([
      'Total bookings0',
      'Pending payment0',
      'Confirmed0',
      'Checking in today0',
      'Checking out today0',
    ]),
  );
  expect(screen.queryByText(/Needs Attention/)).not.toBeInTheDocument();
});

it("counts and lists the other property's bookings after a superadmin switches to it", async () => {
  signInAs('superadmin', LARKSPUR);
  fakeFrontDesk({
    bookings: BOOKINGS,
    elsewhere: {
      [WILLOWMERE]: { bookings: [booking({ id: 'w1', status: 'pending_payment', guestFirstName: 'Lake' })] },
    },
  });
  renderApp('/dashboard');
  await waitFor(() => expect(cards()[0]).toBe('Total bookings7'));
  await switchProperty(user, 'Willowmere Resort');
  await waitFor(() => expect(cards().slice(0, 3)).toEqual(['Total bookings1', 'Pending payment1', 'Confirmed0']));
  expect(await screen.findByText('Lake Otieno')).toBeInTheDocument();
  expect(screen.queryByText('Late One')).not.toBeInTheDocument();
});

it.each(['They arrived : Check In', 'Mark No-Show'])(
  'settles an overdue arrival once when "%s" is pressed twice fast',
  async (name) => {
    signInAs('admin');
    const desk = fakeFrontDesk({ bookings: BOOKINGS });
    renderApp('/dashboard');
    const panel = within((await screen.findByText(/Needs Attention/)).closest('.mantine-Paper-root') as HTMLElement);
    const row = panel.getByText('Late Two').parentElement!.parentElement as HTMLElement;
    pressTwice(within(row).getByRole('button', { name }));
    const changes = () => desk.calls.filter((c) => c.method === 'PATCH');
    await waitFor(() => expect(changes()).toHaveLength(1));
    await settleRequests();
    expect(changes()).toHaveLength(1);
  },
);
