import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { fakeFrontDesk, payment } from '../test/frontDesk';
import { LARKSPUR, refusal, signInAs, switchProperty, WILLOWMERE } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { API, server } from '../test/server';
import { holdReads } from '../test/serviceLog';

const user = userEvent.setup({ delay: null });

const MANUAL = [
  payment({
    id: 'm1',
    type: 'deposit',
    amount: 5000,
    status: 'pending',
    mpesaReceiptNumber: 'QGH12',
    phoneNumber: '254700111222',
  }),
  payment({ id: 'm2', type: 'full', amount: '12000.00', status: 'pending', mpesaReceiptNumber: 'QGH34' }),
];
const UNMATCHED = [
  { id: 'u1', amount: 3000, currency: 'KES', phoneNumber: '254711000111', mpesaReceiptNumber: 'RX1' },
  { id: 'u2', amount: '750.00', currency: 'KES', phoneNumber: '254711000222', mpesaReceiptNumber: 'RX2' },
];

const cardOf = (text: string) => screen.getByText(text).closest('.mantine-Paper-root') as HTMLElement;

it('verifies manual payments, reporting a rejection in red, and refreshes the list', async () => {
  signInAs('superadmin', WILLOWMERE);
  const desk = fakeFrontDesk({ manual: MANUAL });
  const shown = recordNotifications();
  renderApp('/payments');
  expect(await screen.findByText('Deposit Payment - 5000 KES')).toBeInTheDocument();
  expect(within(cardOf('Deposit Payment - 5000 KES')).getByText(/Guest-entered code/)).toHaveTextContent(
    'Guest-entered code: QGH12',
  );
  expect(screen.getByText('Phone: 254700111222')).toBeInTheDocument();
  expect(screen.queryByText(/Unmatched Payments/)).not.toBeInTheDocument();

  await user.click(within(cardOf('Full Payment - 12000.00 KES')).getByRole('button', { name: 'Reject' }));
  await waitFor(() => expect(shown.map((n) => [n.message, n.color])).toEqual([['Payment rejected.', 'red']]));
  await waitFor(() => expect(screen.queryByText('Full Payment - 12000.00 KES')).not.toBeInTheDocument());
  await user.click(screen.getByRole('button', { name: 'Confirm - Matches Statement' }));
  expect(await screen.findByText('Nothing waiting on verification right now.')).toBeInTheDocument();
  expect(shown.at(-1)).toMatchObject({ message: 'Payment confirmed.', color: 'green' });
  expect(desk.calls.filter((c) => c.method === 'PATCH').map((c) => [c.path, c.search, c.body])).toEqual([
    ['/admin/payments/m2/verify-manual', `?propertyId=${WILLOWMERE}`, { action: 'reject' }],
    ['/admin/payments/m1/verify-manual', `?propertyId=${WILLOWMERE}`, { action: 'confirm' }],
  ]);
});

it('holds every Confirm and Reject while one verification runs', async () => {
  signInAs('admin');
  fakeFrontDesk({ manual: MANUAL });
  let release = () => {};
  server.use(
    http.patch(
      `${API}/admin/payments/:id/verify-manual`,
      () => new Promise<Response>((resolve) => (release = () => resolve(Response.json({ success: true, data: null })))),
    ),
  );
  renderApp('/payments');
  await screen.findByText('Deposit Payment - 5000 KES');
  await user.click(
    within(cardOf('Deposit Payment - 5000 KES')).getByRole('button', { name: 'Confirm - Matches Statement' }),
  );
  const held = (name: string) =>
    screen.getAllByRole('button', { name }).map((button) => button.hasAttribute('disabled'));
  await waitFor(() => expect(held('Reject')).toEqual([true, true]));
  expect(held('Confirm - Matches Statement')).toEqual([true, true]);
  release();
});

it('links an unmatched payment with the text typed for it, and sends nothing for an empty one', async () => {
  signInAs('admin');
  const desk = fakeFrontDesk({ unmatched: UNMATCHED });
  const shown = recordNotifications();
  renderApp('/payments');
  expect(await screen.findByText('Unmatched Payments - money received, no booking match')).toBeInTheDocument();
  expect(screen.getByText('Nothing waiting on verification right now.')).toBeInTheDocument();
  expect(screen.getByText('3000 KES - from 254711000111')).toBeInTheDocument();
  expect(screen.getByText('M-Pesa receipt: RX2')).toBeInTheDocument();
  await user.click(within(cardOf('750.00 KES - from 254711000222')).getByRole('button', { name: 'Link to Booking' }));
  await settleRequests();
  expect(desk.calls.filter((c) => c.method === 'POST')).toEqual([]);
  expect(shown).toEqual([]);

  await user.type(screen.getByRole('textbox', { name: 'Booking for RX1' }), ' b-1 ');
  await user.type(screen.getByRole('textbox', { name: 'Booking for RX2' }), 'b-2');
  expect(screen.getByRole('textbox', { name: 'Booking for RX1' })).toHaveValue(' b-1 ');
  server.use(
    http.post(`${API}/admin/payments/unmatched/u2/assign`, () => refusal('Booking not found', 404), { once: true }),
  );
  await user.click(within(cardOf('750.00 KES - from 254711000222')).getByRole('button', { name: 'Link to Booking' }));
  await waitFor(() => expect(shown.map((n) => [n.message, n.color])).toEqual([['Booking not found', 'red']]));
  expect(screen.getByRole('textbox', { name: 'Booking for RX2' })).toHaveValue('b-2');
  await user.click(within(cardOf('3000 KES - from 254711000111')).getByRole('button', { name: 'Link to Booking' }));
  await waitFor(() => expect(screen.queryByText('3000 KES - from 254711000111')).not.toBeInTheDocument());
  expect(shown.at(-1)).toMatchObject({ message: 'Payment linked to booking.', color: 'green' });
  expect(desk.calls.filter((c) => c.path === '/admin/payments/unmatched/u1/assign').map((c) => c.body)).toEqual([
    { bookingId: ' b-1 ' },
  ]);
});

// The linked card stays until the list is read again, and then the next card
// moves up under the pointer.
it('keeps "Link to Booking" busy until the list is read again: a press 500 ms later sends nothing', async () => {
  signInAs('admin');
  const desk = fakeFrontDesk({ unmatched: UNMATCHED });
  const shown = recordNotifications();
  renderApp('/payments');
  await screen.findByText('3000 KES - from 254711000111');
  await user.type(screen.getByRole('textbox', { name: 'Booking for RX1' }), 'b-1');
  await user.type(screen.getByRole('textbox', { name: 'Booking for RX2' }), 'b-2');
  const release = holdReads(desk);
  const underPointer = () => screen.getAllByRole('button', { name: 'Link to Booking' })[0];
  fireEvent.click(underPointer());
  await waitFor(() => expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'Payment linked to booking.' }));
  await new Promise((resolve) => setTimeout(resolve, 500));
  expect(underPointer()).toHaveAttribute('data-loading');
  fireEvent.click(underPointer());
  release();
  await waitFor(() => expect(screen.queryByText('3000 KES - from 254711000111')).not.toBeInTheDocument());
  await settleRequests();
  expect(desk.calls.filter((c) => c.method === 'POST').map((c) => c.path)).toEqual([
    '/admin/payments/unmatched/u1/assign',
  ]);
  expect(screen.getByText('750.00 KES - from 254711000222')).toBeInTheDocument();
  expect(shown.filter((n) => n.color === 'red')).toEqual([]);
});

it("shows the other property's payments after a superadmin switches to it", async () => {
  signInAs('superadmin', LARKSPUR);
  const desk = fakeFrontDesk({
    manual: MANUAL,
    elsewhere: { [WILLOWMERE]: { unmatched: UNMATCHED } },
  });
  renderApp('/payments');
  await screen.findByText('Deposit Payment - 5000 KES');
  await switchProperty(user, 'Willowmere Resort');
  expect(await screen.findByText('3000 KES - from 254711000111')).toBeInTheDocument();
  expect(screen.getByText('Nothing waiting on verification right now.')).toBeInTheDocument();
  expect(screen.queryByText('Deposit Payment - 5000 KES')).not.toBeInTheDocument();
  expect(desk.calls.filter((c) => c.search.includes(WILLOWMERE)).map((c) => c.path)).toEqual([
    '/admin/payments',
    '/admin/payments/unmatched',
  ]);
});

it.each<[string, string, string]>([
  ['Confirm - Matches Statement', 'Deposit Payment - 5000 KES', '/admin/payments/m1/verify-manual'],
  ['Reject', 'Deposit Payment - 5000 KES', '/admin/payments/m1/verify-manual'],
  ['Link to Booking', '3000 KES - from 254711000111', '/admin/payments/unmatched/u1/assign'],
])('sends "%s" once however fast it is pressed twice', async (name, card, path) => {
  signInAs('admin');
  const desk = fakeFrontDesk({ manual: MANUAL, unmatched: UNMATCHED });
  renderApp('/payments');
  const scope = within((await screen.findByText(card)).closest('.mantine-Paper-root') as HTMLElement);
  if (name === 'Link to Booking') {
    await user.type(scope.getByPlaceholderText('Booking ID (UUID) to link this to'), 'b1');
  }
  pressTwice(scope.getByRole('button', { name }));
  await waitFor(() => expect(desk.calls.filter((c) => c.path === path)).toHaveLength(1));
  await settleRequests();
  expect(desk.calls.filter((c) => c.path === path)).toHaveLength(1);
});
