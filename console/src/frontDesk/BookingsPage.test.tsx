import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { booking, fakeFrontDesk } from '../test/frontDesk';
import { fakeInventory, LARKSPUR, roomType, signInAs, switchProperty, WILLOWMERE } from '../test/inventory';
import { newLog } from '../test/serviceLog';
import { renderApp } from '../test/renderApp';
import { API, server } from '../test/server';
import { guestInitials, pageCount, paidRatio } from './BookingsPage';
import { pagerItems } from './Pager';

const user = userEvent.setup({ delay: null });

const listCalls = (desk: ReturnType<typeof fakeFrontDesk>) =>
  desk.calls.filter((c) => c.path === '/admin/bookings').map((c) => c.search);

beforeEach(() => {
  signInAs('admin');
  // The walk-in dialog, mounted with the page, reads the room types.
  fakeInventory();
});

it.each([
  ['Amina', 'Otieno', 'AO'],
  ['amina', '', 'A'],
  [null, 'otieno', 'O'],
  ['', undefined, ''],
])('takes the initials of %j %j as %j', (first, last, initials) => {
  expect(guestInitials(first, last)).toBe(initials);
});

it.each([
  [5000, 10000, 0.5],
  ['12000.00', '10000', 1],
  [0, 0, 0],
  [100, '0.00', 0],
])('takes %j paid of %j as a ratio of %j', (paid, subtotal, ratio) => {
  expect(paidRatio(paid, subtotal)).toBe(ratio);
});

it.each([
  [0, 20, 1],
  [20, 20, 1],
  [21, 20, 2],
  [45, 20, 3],
])('pages %i bookings of %i a page over %i page(s)', (total, size, pages) => {
  expect(pageCount(total, size)).toBe(pages);
});

it('shows each booking with its initials, nights, payment and status, and pages through', async () => {
  const many = Array.from({ length: 25 }, (_, i) =>
    booking({ id: `b${i + 1}`, guestFirstName: `Guest${i + 1}`, amountPaid: 12000, subtotal: '10000.00' }),
  );
  many[0] = booking({
    id: 'b1',
    guestFirstName: 'amina',
    guestLastName: 'otieno',
    checkInDate: '2025-03-05',
    checkOutDate: '2025-03-08',
    amountPaid: '1500.50',
    subtotal: 3001,
    status: 'checked_in',
  });
  const desk = fakeFrontDesk({ bookings: many });
  renderApp('/bookings');
  const row = (await screen.findByText('BK-B1')).closest('tr') as HTMLElement;
  expect(
    within(row)
      .getAllByRole('cell')
      .map((c) => c.textContent),
  ).toEqual([
    'AOamina otienoamina@example.com',
    'BK-B1',
    '5 Mar 2025',
    '8 Mar 20253 night(s)',
    'checked in',
    '1500.50 / 3001 KES',
    'View',
  ]);
  expect(within(row).getByRole('meter', { name: 'Paid' })).toHaveAttribute('aria-valuenow', String(1500.5 / 3001));
  const full = within(screen.getByText('BK-B2').closest('tr') as HTMLElement).getByRole('meter')
    .firstElementChild as HTMLElement;
  expect(full.style.width).toBe('100%');
  expect(full.style.background).toBe('rgb(47, 107, 79)');
  expect(screen.getByText('25 booking(s) total')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: '2' }));
  expect(await screen.findByText('BK-B21')).toBeInTheDocument();
  expect(listCalls(desk)).toEqual(['?page=1&pageSize=20', '?page=2&pageSize=20']);
});

it('goes back to page 1 on every search or status change, and a re-chosen status means every status', async () => {
  const desk = fakeFrontDesk({
    bookings: Array.from({ length: 45 }, (_, i) =>
      booking({ id: `b${i + 1}`, status: i % 2 ? 'confirmed' : 'pending_payment' }),
    ),
  });
  renderApp('/bookings');
  await screen.findByText('BK-B1');
  await user.click(screen.getByRole('button', { name: '3' }));
  await screen.findByText('BK-B41');
  await user.type(screen.getByRole('textbox', { name: 'Search bookings' }), 'b');
  await waitFor(() => expect(listCalls(desk).at(-1)).toBe('?search=b&page=1&pageSize=20'));
  await user.click(screen.getByRole('button', { name: '2' }));
  await user.click(screen.getByRole('textbox', { name: 'Status' }));
  await user.click(await screen.findByRole('option', { name: 'Confirmed' }));
  await waitFor(() => expect(listCalls(desk).at(-1)).toBe('?status=confirmed&search=b&page=1&pageSize=20'));
  await user.click(screen.getByRole('textbox', { name: 'Status' }));
  await user.click(await screen.findByRole('option', { name: 'Confirmed' }));
  await waitFor(() => expect(listCalls(desk).at(-1)).toBe('?search=b&page=1&pageSize=20'));
  expect(screen.getByRole('textbox', { name: 'Status' })).toHaveValue('All statuses');
});

it('shows the empty state and no pager once the list shrank below the page shown; a search brings back page 1', async () => {
  fakeFrontDesk();
  server.use(
    http.get(`${API}/admin/bookings`, ({ request }) =>
      new URL(request.url).searchParams.get('page') === '1'
        ? HttpResponse.json({ success: true, data: [booking({ id: 'b1' })], meta: { total: 21, pageSize: 20 } })
        : HttpResponse.json({ success: true, data: [], meta: { total: 1, pageSize: 20 } }),
    ),
  );
  renderApp('/bookings');
  await screen.findByText('BK-B1');
  await user.click(screen.getByRole('button', { name: '2' }));
  expect(await screen.findByText('No bookings match these filters.')).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: '1' })).not.toBeInTheDocument();
  await user.type(screen.getByRole('textbox', { name: 'Search bookings' }), 'a');
  expect(await screen.findByText('BK-B1')).toBeInTheDocument();
});

it('offers one page when the total says 0 although rows came', async () => {
  fakeFrontDesk();
  server.use(
    http.get(`${API}/admin/bookings`, () =>
      HttpResponse.json({ success: true, data: [booking({ id: 'b1' })], meta: { total: 0, pageSize: 20 } }),
    ),
  );
  renderApp('/bookings');
  await screen.findByText('BK-B1');
  expect(screen.getByText('0 booking(s) total')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: '1' })).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: '2' })).not.toBeInTheDocument();
});

it.each([
  [1, 1, [1]],
  [3, 7, [1, 2, 3, 4, 5, 6, 7]],
  [1, 12, [1, 2, 3, 4, 5, 'dots', 12]],
  [6, 12, [1, 'dots', 5, 6, 7, 'dots', 12]],
  [12, 12, [1, 'dots', 8, 9, 10, 11, 12]],
])('shows page %i of %i as %j', (current, total, items) => {
  expect(pagerItems(current, total)).toEqual(items);
});

it("lists the other property's bookings after a superadmin switches, and offers its room types to a walk-in", async () => {
  signInAs('superadmin', LARKSPUR);
  const log = newLog();
  fakeInventory(
    {
      roomTypes: [roomType({ id: 'type-deluxe', name: 'Deluxe Room' })],
      elsewhere: { [WILLOWMERE]: { roomTypes: [roomType({ id: 'type-lake', name: 'Lake Lodge' })] } },
    },
    log,
  );
  const desk = fakeFrontDesk(
    { bookings: [booking({ id: 'b1' })], elsewhere: { [WILLOWMERE]: { bookings: [booking({ id: 'w1' })] } } },
    log,
  );
  renderApp('/bookings');
  await screen.findByText('BK-B1');
  await switchProperty(user, 'Willowmere Resort');
  expect(await screen.findByText('BK-W1')).toBeInTheDocument();
  expect(screen.queryByText('BK-B1')).not.toBeInTheDocument();
  expect(listCalls(desk).at(-1)).toBe(`?page=1&pageSize=20&propertyId=${WILLOWMERE}`);
  await user.click(screen.getByRole('button', { name: 'Walk-in booking' }));
  const modal = within(await screen.findByRole('dialog', { name: 'New Walk-in / Manual Booking' }));
  await user.click(modal.getByRole('textbox', { name: 'Room Type' }));
  expect((await screen.findAllByRole('option')).map((option) => option.textContent)).toEqual(['Lake Lodge (100)']);
});
