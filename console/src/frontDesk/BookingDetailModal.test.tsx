import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import type { Booking } from '../bookings/api';
import { partyLine } from './DetailsTab';
import { booking, fakeFrontDesk, payment } from '../test/frontDesk';
import { fakeInventory, room, signInAs } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { API, server } from '../test/server';
import { holdReads, newLog, refusal } from '../test/serviceLog';

const user = userEvent.setup({ delay: null });
type Scope = ReturnType<typeof within>;

const ROOMS = [
  room({ id: 'room-12', roomNumber: '12', roomTypeId: 'type-deluxe' }),
  room({ id: 'room-14', roomNumber: '14', roomTypeId: 'type-deluxe', status: 'maintenance' }),
];

function fakeAll(bookings: Booking[], extra: Parameters<typeof fakeFrontDesk>[0] = {}) {
  const log = newLog();
  const inventory = fakeInventory({ rooms: ROOMS }, log);
  const desk = fakeFrontDesk({ bookings, ...extra }, log);
  return { desk, inventory };
}

async function openBooking(code: string): Promise<Scope> {
  const row = (await screen.findByText(code)).closest('tr') as HTMLElement;
  await user.click(within(row).getByRole('button', { name: 'View' }));
  const dialog = await screen.findByRole('dialog');
  await within(dialog).findByRole('tab', { name: 'Details & Actions' });
  return within(dialog);
}

async function closeDialog() {
  await user.keyboard('{Escape}');
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
}

const sent = (desk: { calls: Array<{ method: string; path: string; body?: unknown }> }) =>
  desk.calls.filter((c) => c.method !== 'GET').map((c) => ({ [`${c.method} ${c.path}`]: c.body }));

beforeEach(() => signInAs('admin'));
afterEach(() => vi.restoreAllMocks());

it.each([
  [{ numAdults: 1, numChildren: 0, numRooms: 0 }, '3 nights · 1 adult'],
  [{ numAdults: 0, numChildren: 1, numRooms: 1 }, '3 nights · 0 adults, 1 child, 1 room'],
  [
    { numAdults: 2, numChildren: 2, numRooms: 2, checkOutDate: '2025-03-06' },
    '1 night · 2 adults, 2 children, 2 rooms',
  ],
  [{ checkOutDate: '2025-03-04' }, '-1 nights · 2 adults, 1 room'],
])('writes the party line of %j as %j', (fields, line) => {
  expect(partyLine(booking({ id: 'x', ...fields }))).toBe(line);
});

it.each([
  ['pending_payment', ['Mark confirmed', 'Mark cancelled'], null],
  ['confirmed', ['Mark checked in', 'Mark cancelled', 'Mark no show'], null],
  ['checked_in', ['Mark checked out'], null],
  ['checked_out', [], 'No further transitions available.'],
  ['cancelled', [], 'No further transitions available.'],
  ['no_show', [], 'No further transitions available.'],
  ['expired', [], 'No further transitions available.'],
  ['on_hold', [], null],
])('offers a %s booking the moves %j', async (status, buttons, text) => {
  fakeAll([booking({ id: 'b1', status: status as Booking['status'], balanceDue: 500, roomNumbers: ['12', '15'] })]);
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  const actions = dialog
    .getAllByRole('button')
    .map((b: HTMLElement) => b.textContent)
    .filter((t: string | null) => t?.startsWith('Mark '));
  expect(actions).toEqual(buttons);
  if (text) expect(dialog.getByText(text)).toBeInTheDocument();
  else expect(dialog.queryByText('No further transitions available.')).not.toBeInTheDocument();
  // Every status may collect a balance and assign a room.
  expect(dialog.getByText('Balance due: 500 KES')).toBeInTheDocument();
  expect(dialog.getByRole('button', { name: 'Assign' })).toBeDisabled();
  expect(dialog.getByText('Rooms: 12, 15')).toBeInTheDocument();
});

it('asks before checking in a guest who owes, sends nothing when declined, and reports the move', async () => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: '1500.50', currency: 'KES' })]);
  const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
  const shown = recordNotifications();
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  expect(dialog.getByText(/^Mar 5, 2025/)).toHaveTextContent('Mar 5, 2025 → Mar 8, 2025');
  await user.click(dialog.getByRole('button', { name: 'Mark checked in' }));
  expect(confirm).toHaveBeenLastCalledWith('This guest still owes 1500.50 KES. Check in anyway?');
  await settleRequests();
  expect(sent(desk)).toEqual([]);
  await user.click(dialog.getByRole('button', { name: 'Mark checked in' }));
  await waitFor(() =>
    expect(shown).toEqual([
      { message: 'Booking updated to checked in.', color: 'green', autoClose: undefined, position: undefined },
    ]),
  );
  expect(sent(desk)).toEqual([{ 'PATCH /admin/bookings/b1/status': { status: 'checked_in' } }]);
  expect(await dialog.findByRole('button', { name: 'Mark checked out' })).toBeInTheDocument();
});

it('asks once and sends once when "Mark checked in" is double-clicked for a guest who owes', async () => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: '1500.50', currency: 'KES' })]);
  const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  await user.dblClick(dialog.getByRole('button', { name: 'Mark checked in' }));
  await waitFor(() => expect(sent(desk)).toHaveLength(1));
  await settleRequests();
  expect(sent(desk)).toEqual([{ 'PATCH /admin/bookings/b1/status': { status: 'checked_in' } }]);
  expect(confirm).toHaveBeenCalledTimes(1);
});

it.each([0, '0.00'])('checks in at once when the balance is %j, and cancels without asking', async (balance) => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: balance }), booking({ id: 'b2', balanceDue: 900 })]);
  const confirm = vi.spyOn(window, 'confirm');
  renderApp('/bookings');
  let dialog = await openBooking('BK-B1');
  expect(dialog.queryByText(/Balance due/)).not.toBeInTheDocument();
  await user.click(dialog.getByRole('button', { name: 'Mark checked in' }));
  await waitFor(() => expect(sent(desk)).toHaveLength(1));
  await closeDialog();
  dialog = await openBooking('BK-B2');
  await user.click(dialog.getByRole('button', { name: 'Mark cancelled' }));
  await waitFor(() => expect(sent(desk)).toHaveLength(2));
  expect(confirm).not.toHaveBeenCalled();
});

it('assigns an active room of the type and says so once the stay shows it', async () => {
  const { desk, inventory } = fakeAll([booking({ id: 'b1' })]);
  const shown = recordNotifications();
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  await user.click(dialog.getByRole('textbox', { name: 'Room' }));
  const options = await screen.findAllByRole('option');
  expect(options.map((o) => o.textContent)).toEqual(['Room 12']);
  expect(inventory.calls.filter((c) => c.path === '/admin/rooms').map((c) => c.search)).toEqual([
    '?roomTypeId=type-deluxe',
  ]);
  await user.click(options[0]);
  const release = holdReads(desk);
  await user.click(dialog.getByRole('button', { name: 'Assign' }));
  await waitFor(() => expect(desk.events).toContain('GET /admin/bookings/b1'));
  expect(shown).toEqual([]);
  release();
  await waitFor(() => expect(shown.map((n) => n.message)).toEqual(['Room assigned.']));
  expect(dialog.getByText('Room: 12')).toBeInTheDocument();
  expect(dialog.getByRole('textbox', { name: 'Room' })).toHaveValue('Room 12');
});

it('records cash as a number, empties the field, and follows a prompt to its failure and back', async () => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: 3000 })], {
    statuses: { 'BK-B1': [{ status: 'failed' }] },
  });
  const shown = recordNotifications();
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  expect(dialog.getByRole('button', { name: 'Send Prompt' })).toBeDisabled();
  await user.type(dialog.getByRole('textbox', { name: 'M-Pesa phone number' }), '0711 222333');
  await user.click(dialog.getByRole('button', { name: 'Send Prompt' }));
  expect(await dialog.findByText('Payment failed.')).toBeInTheDocument();
  await user.click(dialog.getByRole('button', { name: 'Try Again' }));
  expect(dialog.getByRole('textbox', { name: 'M-Pesa phone number' })).toHaveValue('0711 222333');

  expect(dialog.getByPlaceholderText('Up to 3000')).toBeInTheDocument();
  await user.type(dialog.getByRole('textbox', { name: 'Cash amount' }), '1000');
  await user.click(dialog.getByRole('button', { name: 'Record Cash' }));
  await waitFor(() => expect(shown.map((n) => n.message)).toEqual(['Cash payment recorded.']));
  expect(dialog.getByRole('textbox', { name: 'Cash amount' })).toHaveValue('');
  expect(await dialog.findByText('Balance due: 2000 KES')).toBeInTheDocument();
  expect(sent(desk)).toEqual([
    { 'POST /payments/mpesa/stkpush': { bookingCode: 'BK-B1', phoneNumber: '0711 222333', amountType: 'balance' } },
    { 'POST /admin/bookings/b1/record-payment': { amount: 1000, type: 'balance' } },
  ]);
});

it('leaves the collection once a prompt completes, and starts the next booking afresh', async () => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: 3000 }), booking({ id: 'b2' })], {
    statuses: { 'BK-B1': [{ status: 'completed', mpesaReceiptNumber: 'RCPT9' }] },
  });
  renderApp('/bookings');
  let dialog = await openBooking('BK-B1');
  await user.type(dialog.getByRole('textbox', { name: 'M-Pesa phone number' }), '0711222333');
  desk.bookings[0].balanceDue = 0;
  await user.click(dialog.getByRole('button', { name: 'Send Prompt' }));
  await waitFor(() => expect(dialog.queryByText(/Balance due/)).not.toBeInTheDocument());
  await closeDialog();
  dialog = await openBooking('BK-B2');
  expect(dialog.getByRole('textbox', { name: 'M-Pesa phone number' })).toHaveValue('');
  expect(dialog.getByRole('button', { name: 'Send Prompt' })).toBeInTheDocument();
  expect(dialog.getByRole('button', { name: 'Assign' })).toBeDisabled();
});

it('refunds a completed payment only with amount and reason, settles it, and keeps it across reopening', async () => {
  const { desk } = fakeAll([booking({ id: 'b1' })], {
    payments: {
      b1: [
        payment({ id: 'p1', type: 'deposit', amount: 5000, mpesaReceiptNumber: 'QK1' }),
        payment({ id: 'p2', type: 'balance', status: 'reversed', provider: 'cash' }),
      ],
    },
  });
  const shown = recordNotifications();
  renderApp('/bookings');
  let dialog = await openBooking('BK-B1');
  await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
  const first = within(await dialog.findByLabelText('Payment p1'));
  const second = within(dialog.getByLabelText('Payment p2'));
  expect(first.getByText('Deposit - 5000 KES')).toBeInTheDocument();
  expect(first.getByText('mpesa · receipt QK1')).toBeInTheDocument();
  expect(second.getByText('reversed')).toBeInTheDocument();
  expect(second.queryByRole('button', { name: 'Refund' })).not.toBeInTheDocument();

  await user.type(first.getByRole('textbox', { name: 'Amount' }), '2000');
  await user.click(first.getByRole('button', { name: 'Refund' }));
  await settleRequests();
  expect(sent(desk)).toEqual([]);
  await user.type(first.getByRole('textbox', { name: 'Reason' }), 'Early departure');
  await user.click(first.getByRole('button', { name: 'Refund' }));
  expect(await first.findByText('requested')).toBeInTheDocument();
  await user.click(first.getByRole('button', { name: 'Mark completed' }));
  await waitFor(() => expect(shown.map((n) => n.message)).toEqual(['Refund completed.']));
  expect(first.queryByRole('button', { name: 'Reject' })).not.toBeInTheDocument();
  const [created, settled] = desk.calls.filter((c) => c.method !== 'GET');
  expect(created).toMatchObject({
    path: '/admin/payments/p1/refund',
    body: { amount: 2000, reason: 'Early departure' },
  });
  expect(settled).toMatchObject({
    method: 'PATCH',
    path: expect.stringMatching(/^\/admin\/refunds\/refund-\d+\/status$/),
    body: { status: 'completed' },
  });

  await closeDialog();
  dialog = await openBooking('BK-B1');
  expect(dialog.getByRole('tab', { name: 'Details & Actions' })).toHaveAttribute('aria-selected', 'true');
  await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
  const kept = within(await dialog.findByLabelText('Payment p1'));
  // The payment's own status and, beside no refund fields, the settled refund.
  expect(kept.getAllByText('completed')).toHaveLength(2);
  expect(kept.queryByRole('button', { name: 'Refund' })).not.toBeInTheDocument();
});

describe('a second press before the first change settles sends nothing', () => {
  const withPayment = { payments: { b1: [payment({ id: 'p1', type: 'deposit', amount: 5000 })] } };
  const paymentsTab = async (dialog: Scope) => {
    await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
    return within(await dialog.findByLabelText('Payment p1'));
  };
  const refundTyped = async (dialog: Scope) => {
    const card = await paymentsTab(dialog);
    await user.type(card.getByRole('textbox', { name: 'Amount' }), '2000');
    await user.type(card.getByRole('textbox', { name: 'Reason' }), 'Early departure');
    return card;
  };
  it.each<[string, (dialog: Scope) => Promise<HTMLElement>, RegExp]>([
    [
      'a status action',
      async (d) => d.getByRole('button', { name: 'Mark cancelled' }),
      /^PATCH \/admin\/bookings\/b1\/status$/,
    ],
    [
      '"Send Prompt"',
      async (d) => {
        await user.type(d.getByRole('textbox', { name: 'M-Pesa phone number' }), '0711222333');
        return d.getByRole('button', { name: 'Send Prompt' });
      },
      /^POST \/payments\/mpesa\/stkpush$/,
    ],
    [
      '"Record Cash"',
      async (d) => {
        await user.type(d.getByRole('textbox', { name: 'Cash amount' }), '1000');
        return d.getByRole('button', { name: 'Record Cash' });
      },
      /^POST \/admin\/bookings\/b1\/record-payment$/,
    ],
    [
      '"Assign"',
      async (d) => {
        await user.click(d.getByRole('textbox', { name: 'Room' }));
        await user.click(await screen.findByRole('option', { name: 'Room 12' }));
        return d.getByRole('button', { name: 'Assign' });
      },
      /^POST \/admin\/bookings\/b1\/assign-room$/,
    ],
    [
      '"Refund"',
      async (d) => (await refundTyped(d)).getByRole('button', { name: 'Refund' }),
      /^POST \/admin\/payments\/p1\/refund$/,
    ],
    [
      '"Mark completed"',
      async (d) => {
        const card = await refundTyped(d);
        await user.click(card.getByRole('button', { name: 'Refund' }));
        return card.findByRole('button', { name: 'Mark completed' });
      },
      /^PATCH \/admin\/refunds\/refund-\d+\/status$/,
    ],
  ])('%s', async (_name, reach, change) => {
    const { desk } = fakeAll([booking({ id: 'b1', balanceDue: 3000 })], withPayment);
    renderApp('/bookings');
    const button = await reach(await openBooking('BK-B1'));
    pressTwice(button);
    const changes = () => desk.calls.filter((c) => change.test(`${c.method} ${c.path}`));
    await waitFor(() => expect(changes()).toHaveLength(1));
    await settleRequests();
    expect(changes()).toHaveLength(1);
  });
});

it('reads the booking again once a refund is settled, and its payments once a prompt is paid', async () => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: 3000 })], {
    payments: { b1: [payment({ id: 'p1', type: 'deposit', amount: 5000 })] },
    statuses: { 'BK-B1': [{ status: 'completed', mpesaReceiptNumber: 'RCPT9' }] },
  });
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
  const card = within(await dialog.findByLabelText('Payment p1'));
  await user.type(card.getByRole('textbox', { name: 'Amount' }), '2000');
  await user.type(card.getByRole('textbox', { name: 'Reason' }), 'Early departure');
  await user.click(card.getByRole('button', { name: 'Refund' }));
  desk.bookings[0].balanceDue = 5000;
  await user.click(await card.findByRole('button', { name: 'Mark completed' }));
  await user.click(dialog.getByRole('tab', { name: 'Details & Actions' }));
  expect(await dialog.findByText('Balance due: 5000 KES')).toBeInTheDocument();

  desk.payments.b1.push(payment({ id: 'p2', type: 'balance', amount: 5000, mpesaReceiptNumber: 'RCPT9' }));
  await user.type(dialog.getByRole('textbox', { name: 'M-Pesa phone number' }), '0711222333');
  await user.click(dialog.getByRole('button', { name: 'Send Prompt' }));
  expect(await dialog.findByText('Balance paid - receipt RCPT9')).toBeInTheDocument();
  await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
  expect(await dialog.findByLabelText('Payment p2')).toBeInTheDocument();
});

it('shows the refusal of a prompt in the prompt area, also the one of a prompt already out', async () => {
  fakeAll([booking({ id: 'b1', balanceDue: 3000 })]);
  server.use(
    http.post(`${API}/payments/mpesa/stkpush`, () =>
      refusal('A payment prompt for this booking is still waiting for the guest', 409),
    ),
  );
  const shown = recordNotifications();
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  await user.type(dialog.getByRole('textbox', { name: 'M-Pesa phone number' }), '0711222333');
  await user.click(dialog.getByRole('button', { name: 'Send Prompt' }));
  expect(
    await dialog.findByText('A payment prompt for this booking is still waiting for the guest'),
  ).toBeInTheDocument();
  expect(dialog.getByRole('textbox', { name: 'M-Pesa phone number' })).toHaveValue('0711222333');
  expect(shown).toEqual([]);
});

it.each([
  ['cancelled while its prompt was out', 'cancelled', 10000, 0],
  ['paid above the subtotal', 'confirmed', 12000, -2000],
])(
  'shows money received on a booking %s with its figures and a Refund, and no collection',
  async (_name, status, amountPaid, balanceDue) => {
    fakeAll([booking({ id: 'b1', status: status as Booking['status'], subtotal: 10000, amountPaid, balanceDue })], {
      payments: {
        b1: [payment({ id: 'p1', type: 'full', amount: 10000, provider: 'mpesa', mpesaReceiptNumber: 'RLATE00002' })],
      },
    });
    renderApp('/bookings');
    const dialog = await openBooking('BK-B1');
    expect(dialog.getByText('Subtotal: 10000 KES')).toBeInTheDocument();
    expect(dialog.getByText(`Paid: ${amountPaid} - Balance: ${balanceDue}`)).toBeInTheDocument();
    expect(dialog.queryByText('Collect outstanding balance')).not.toBeInTheDocument();
    expect(dialog.queryByRole('button', { name: 'Send Prompt' })).not.toBeInTheDocument();
    await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
    const card = within(await dialog.findByLabelText('Payment p1'));
    expect(card.getByText('mpesa · receipt RLATE00002')).toBeInTheDocument();
    expect(card.getByText('completed')).toBeInTheDocument();
    expect(card.getByRole('button', { name: 'Refund' })).toBeEnabled();
  },
);

it('settles two refunds one after the other while the first still waits for its answer', async () => {
  const { desk } = fakeAll([booking({ id: 'b1', balanceDue: 0, amountPaid: 30000 })], {
    payments: {
      b1: [payment({ id: 'p1', type: 'deposit', amount: 5000 }), payment({ id: 'p2', type: 'balance', amount: 25000 })],
    },
  });
  const shown = recordNotifications();
  renderApp('/bookings');
  const dialog = await openBooking('BK-B1');
  await user.click(dialog.getByRole('tab', { name: 'Payments & Refunds' }));
  const cards = await Promise.all(
    ['p1', 'p2'].map(async (id) => within(await dialog.findByLabelText(`Payment ${id}`))),
  );
  for (const card of cards) {
    await user.type(card.getByRole('textbox', { name: 'Amount' }), '100');
    await user.type(card.getByRole('textbox', { name: 'Reason' }), 'Overcharged');
    await user.click(card.getByRole('button', { name: 'Refund' }));
    await card.findByRole('button', { name: 'Mark completed' });
  }
  // The first settlement waits on the payments read it refreshes.
  const release = holdReads(desk);
  await user.click(cards[0].getByRole('button', { name: 'Mark completed' }));
  await user.click(cards[0].getByRole('button', { name: 'Mark completed' }));
  await user.click(cards[1].getByRole('button', { name: 'Reject' }));
  const settling = () => desk.calls.filter((c) => c.method === 'PATCH' && c.path.startsWith('/admin/refunds/'));
  await waitFor(() => expect(settling()).toHaveLength(2));
  expect(settling().map((c) => c.body)).toEqual([{ status: 'completed' }, { status: 'rejected' }]);
  release();
  await waitFor(() => expect(shown.map((n) => n.message).sort()).toEqual(['Refund completed.', 'Refund rejected.']));
  expect(cards[0].queryByRole('button', { name: 'Mark completed' })).not.toBeInTheDocument();
  expect(cards[1].queryByRole('button', { name: 'Reject' })).not.toBeInTheDocument();
  await settleRequests();
  expect(settling()).toHaveLength(2);
});
