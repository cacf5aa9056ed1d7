import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { booking, fakeFrontDesk } from '../test/frontDesk';
import { fakeInventory, LARKSPUR, roomType, signInAs, switchProperty, WILLOWMERE } from '../test/inventory';
import { renderApp } from '../test/renderApp';
import { newLog } from '../test/serviceLog';

const user = userEvent.setup({ delay: null });

// Midday UTC, so the local date is 6 March in every zone the suite runs in.
const NOW = new Date('2025-03-06T12:00:00Z');

const GUESTS = [
  booking({
    id: 'g1',
    status: 'checked_in',
    guestFirstName: 'Three',
    checkOutDate: '2025-03-09',
    roomNumbers: ['12', '15'],
  }),
  booking({
    id: 'g2',
    status: 'checked_in',
    guestFirstName: 'Today',
    checkOutDate: '2025-03-06',
    roomTypeId: 'type-gone',
  }),
  booking({
    id: 'g3',
    status: 'checked_in',
    guestFirstName: 'Tomorrow',
    checkOutDate: '2025-03-07',
    roomNumbers: ['7'],
  }),
  booking({ id: 'g4', status: 'checked_in', guestFirstName: 'Overstayed', checkOutDate: '2025-03-04' }),
  booking({ id: 'g5', status: 'checked_in', guestFirstName: 'AlsoToday', checkOutDate: '2025-03-06' }),
  booking({ id: 'g6', status: 'confirmed', guestFirstName: 'NotHere' }),
];

function fakeAll() {
  const log = newLog();
  fakeInventory({ roomTypes: [roomType({ id: 'type-deluxe', name: 'Deluxe Room' })] }, log);
  return fakeFrontDesk({ bookings: GUESTS }, log);
}

const listCalls = (desk: ReturnType<typeof fakeAll>) =>
  desk.calls.filter((c) => c.path === '/admin/bookings').map((c) => c.search);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'], now: NOW });
  signInAs('admin');
});
afterEach(() => vi.useRealTimers());

it('lists the guests in house by soonest check-out, keeping the service order on ties, with rooms, type and nights left', async () => {
  const desk = fakeAll();
  renderApp('/in-house');
  await screen.findByText('Three Otieno');
  await waitFor(() => expect(screen.getAllByText('Deluxe Room').length).toBeGreaterThan(0));
  const rows = screen
    .getAllByRole('row')
    .slice(1)
    .map((row) =>
      within(row)
        .getAllByRole('cell')
        .map((c) => c.textContent),
    );
  expect(rows).toEqual([
    ['Overstayed Otieno0712345678', 'Unassigned', 'Deluxe Room', '2025-03-05', '2025-03-04', 'Due out today'],
    ['Today Otieno0712345678', 'Unassigned', '-', '2025-03-05', '2025-03-06', 'Due out today'],
    ['AlsoToday Otieno0712345678', 'Unassigned', 'Deluxe Room', '2025-03-05', '2025-03-06', 'Due out today'],
    ['Tomorrow Otieno0712345678', '7', 'Deluxe Room', '2025-03-05', '2025-03-07', '1 night(s)'],
    ['Three Otieno0712345678', '1215', 'Deluxe Room', '2025-03-05', '2025-03-09', '3 night(s)'],
  ]);
  const badge = (text: string) => screen.getAllByText(text)[0].closest('.mantine-Badge-root') as HTMLElement;
  expect(badge('Due out today').style.getPropertyValue('--badge-color')).toContain('red');
  expect(badge('1 night(s)').style.getPropertyValue('--badge-color')).toContain('yellow');
  expect(badge('3 night(s)').style.getPropertyValue('--badge-color')).toContain('green');
  expect(listCalls(desk)).toEqual(['?status=checked_in&pageSize=100']);
});

it('asks again at each keystroke, sends the room number as typed without a search, and opens a guest in the detail dialog', async () => {
  const desk = fakeAll();
  renderApp('/in-house');
  await screen.findByText('Three Otieno');
  await user.type(screen.getByRole('textbox', { name: 'Room number' }), '12');
  await waitFor(() =>
    expect(listCalls(desk).slice(1)).toEqual([
      '?status=checked_in&roomNumber=1&pageSize=100',
      '?status=checked_in&roomNumber=12&pageSize=100',
    ]),
  );
  await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(2));
  await user.clear(screen.getByRole('textbox', { name: 'Room number' }));
  await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(6));
  await user.click(screen.getByText('Three Otieno'));
  expect(await screen.findByRole('tab', { name: 'Details & Actions' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Mark checked out' })).toBeInTheDocument();
});

it('shows the empty text when no one matches', async () => {
  fakeAll();
  renderApp('/in-house');
  await screen.findByText('Three Otieno');
  await user.type(screen.getByRole('textbox', { name: 'Search guests' }), 'zzz');
  expect(await screen.findByText('No one currently checked in matches these filters.')).toBeInTheDocument();
});

it("lists the other property's guests after a superadmin switches to it", async () => {
  signInAs('superadmin', LARKSPUR);
  const log = newLog();
  fakeInventory({ roomTypes: [roomType({ id: 'type-deluxe', name: 'Deluxe Room' })] }, log);
  const lake = booking({ id: 'l1', status: 'checked_in', guestFirstName: 'Lake', checkOutDate: '2025-03-08' });
  const desk = fakeFrontDesk({ bookings: GUESTS, elsewhere: { [WILLOWMERE]: { bookings: [lake] } } }, log);
  renderApp('/in-house');
  await screen.findByText('Three Otieno');
  await switchProperty(user, 'Willowmere Resort');
  expect(await screen.findByText('Lake Otieno')).toBeInTheDocument();
  expect(screen.queryByText('Three Otieno')).not.toBeInTheDocument();
  expect(listCalls(desk)).toEqual([
    `?status=checked_in&pageSize=100&propertyId=${LARKSPUR}`,
    `?status=checked_in&pageSize=100&propertyId=${WILLOWMERE}`,
  ]);
});
