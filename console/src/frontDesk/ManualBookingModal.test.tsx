import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { fakeFrontDesk } from '../test/frontDesk';
import { fakeInventory, refusal, roomType, signInAs } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { API, server } from '../test/server';
import { newLog } from '../test/serviceLog';

const user = userEvent.setup({ delay: null });

const DELUXE = roomType({ id: 'type-deluxe', name: 'Deluxe Room', basePrice: '12000.00' });
type Scope = ReturnType<typeof within>;

function fakeAll(
  statuses: Record<string, Array<{ status: 'pending' | 'completed' | 'failed'; mpesaReceiptNumber?: string }>> = {},
) {
  const log = newLog();
  fakeInventory({ roomTypes: [DELUXE] }, log);
  return fakeFrontDesk({ statuses }, log);
}

async function openDialog(): Promise<Scope> {
  await user.click(screen.getByRole('button', { name: 'Walk-in booking' }));
  return within(await screen.findByRole('dialog', { name: 'New Walk-in / Manual Booking' }));
}

const field = (dialog: Scope, name: string): HTMLInputElement => dialog.getByRole('textbox', { name });

async function choose(dialog: Scope, label: string, option: string) {
  await user.click(field(dialog, label));
  await user.click(await screen.findByRole('option', { name: option }));
}

// Pasted rather than typed key by key: the machine is shared with native builds.
async function enter(dialog: Scope, label: string, text: string) {
  await user.click(field(dialog, label));
  await user.paste(text);
}

async function fill(dialog: Scope, payment: string) {
  await choose(dialog, 'Room Type', 'Deluxe Room (12000.00)');
  await enter(dialog, 'Check-in', '2025-03-05');
  await enter(dialog, 'Check-out', '2025-03-07');
  await enter(dialog, 'First name', 'Amina');
  await enter(dialog, 'Last name', 'Otieno');
  await enter(dialog, 'Email', 'amina@example.com');
  await enter(dialog, 'Phone', '0712345678');
  await choose(dialog, 'Payment', payment);
}

const GUEST = {
  roomTypeId: DELUXE.id,
  checkInDate: '2025-03-05',
  checkOutDate: '2025-03-07',
  guestFirstName: 'Amina',
  guestLastName: 'Otieno',
  guestEmail: 'amina@example.com',
  guestPhone: '0712345678',
};

async function openPage() {
  renderApp('/bookings');
  await screen.findByText('No bookings match these filters.');
  return openDialog();
}

beforeEach(() => signInAs('admin'));

// The created booking's code is fixed so that its prompt's answers can be set up front.
function fakeWalkIn(statuses: Parameters<typeof fakeAll>[0] = {}) {
  const desk = fakeAll(statuses);
  server.use(
    http.post(`${API}/admin/bookings/manual`, async ({ request }) => {
      desk.calls.push({ method: 'POST', path: '/admin/bookings/manual', search: '', body: await request.json() });
      return Response.json({ success: true, data: { id: 'walkin-1', bookingCode: 'WI-WALKIN-1' } }, { status: 201 });
    }),
  );
  return desk;
}

async function toPaymentStep() {
  const dialog = await openPage();
  expect(dialog.getByRole('button', { name: 'Create Booking' })).toBeInTheDocument();
  await fill(dialog, 'Send M-Pesa prompt now');
  await user.click(dialog.getByRole('button', { name: 'Create & Continue to Payment' }));
  expect(await dialog.findByText(/created\. Send a payment prompt to the guest's phone\./)).toHaveTextContent(
    "Booking WI-WALKIN-1 created. Send a payment prompt to the guest's phone.",
  );
  return dialog;
}

it('creates with "none" when a prompt is wanted and moves on to the payment step with the guest\'s phone', async () => {
  const desk = fakeWalkIn();
  const shown = recordNotifications();
  const dialog = await toPaymentStep();
  // In the order of the walk-in input.
  expect(JSON.stringify(desk.calls.find((c) => c.method === 'POST')?.body)).toBe(
    JSON.stringify({ ...GUEST, paymentCollected: 'none' }),
  );
  expect(field(dialog, 'Amount to request')).toHaveValue('Deposit');
  expect(field(dialog, 'Phone number')).toHaveValue('0712345678');
  expect(shown).toEqual([]);
});

it('prompts the phone given on the payment step, follows it to "Payment received", and opens afresh after "Done"', async () => {
  const desk = fakeWalkIn({ 'WI-WALKIN-1': [{ status: 'completed', mpesaReceiptNumber: 'QX12AB' }] });
  const shown = recordNotifications();
  let dialog = await toPaymentStep();
  await choose(dialog, 'Amount to request', 'Full amount');
  await user.clear(field(dialog, 'Phone number'));
  await enter(dialog, 'Phone number', '0799000111');
  await user.click(dialog.getByRole('button', { name: 'Send M-Pesa Prompt' }));
  expect(await dialog.findByText('Payment received')).toBeInTheDocument();
  expect(dialog.getByText('Receipt: QX12AB')).toBeInTheDocument();
  expect(desk.calls.find((c) => c.path === '/payments/mpesa/stkpush')?.body).toEqual({
    bookingCode: 'WI-WALKIN-1',
    phoneNumber: '0799000111',
    amountType: 'full',
  });

  await user.click(dialog.getByRole('button', { name: 'Done' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  expect(shown).toEqual([]);
  dialog = await openDialog();
  expect(field(dialog, 'First name')).toHaveValue('');
  expect(field(dialog, 'Payment')).toHaveValue('Pending - collect later');
});

it.each([
  ['Cash collected now', 'cash'],
  ['M-Pesa already collected (till/manual)', 'mpesa'],
])('sends "%s" as %s, announces the booking and closes', async (choice, sent) => {
  const desk = fakeAll();
  const shown = recordNotifications();
  const dialog = await openPage();
  await fill(dialog, choice);
  await user.click(dialog.getByRole('button', { name: 'Create Booking' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  expect(desk.calls.find((c) => c.method === 'POST')?.body).toEqual({ ...GUEST, paymentCollected: sent });
  expect(shown).toEqual([{ message: 'Booking created.', color: 'green', autoClose: undefined, position: undefined }]);
  // The new booking is in the list once the dialog has gone.
  expect(screen.getByText('amina@example.com')).toBeInTheDocument();
});

it('sends nothing while a required field is empty, and keeps every value after a refusal', async () => {
  const desk = fakeAll();
  server.use(http.post(`${API}/admin/bookings/manual`, () => refusal('Check-out must be after check-in')));
  const shown = recordNotifications();
  const dialog = await openPage();
  await fill(dialog, 'Cash collected now');
  await user.clear(field(dialog, 'Email'));
  await user.click(dialog.getByRole('button', { name: 'Create Booking' }));
  expect(await dialog.findByText('Required')).toBeInTheDocument();
  await settleRequests();
  expect(desk.calls.filter((c) => c.method === 'POST')).toEqual([]);

  await enter(dialog, 'Email', 'a@b');
  await user.click(dialog.getByRole('button', { name: 'Create Booking' }));
  await waitFor(() =>
    expect(shown).toEqual([
      { message: 'Check-out must be after check-in', color: 'red', autoClose: undefined, position: undefined },
    ]),
  );
  expect(field(dialog, 'Check-out')).toHaveValue('2025-03-07');
  expect(field(dialog, 'Payment')).toHaveValue('Cash collected now');
});

it('shows a refused prompt in the step, and after a failed payment tries again with the amount and phone as they were', async () => {
  const desk = fakeAll({ 'WI-WALKIN-X': [{ status: 'failed' }] });
  server.use(
    http.post(`${API}/admin/bookings/manual`, () =>
      Response.json({ success: true, data: { id: 'x', bookingCode: 'WI-WALKIN-X' } }),
    ),
    http.post(`${API}/payments/mpesa/stkpush`, () => refusal('Phone number is not valid'), { once: true }),
  );
  const shown = recordNotifications();
  const dialog = await openPage();
  await fill(dialog, 'Send M-Pesa prompt now');
  await user.click(dialog.getByRole('button', { name: 'Create & Continue to Payment' }));
  await dialog.findByText(/created\. Send a payment prompt to the guest's phone\./);
  await choose(dialog, 'Amount to request', 'Balance');
  await user.click(await dialog.findByRole('button', { name: 'Send M-Pesa Prompt' }));
  expect(await dialog.findByRole('alert')).toHaveTextContent('Phone number is not valid');

  await user.click(dialog.getByRole('button', { name: 'Send M-Pesa Prompt' }));
  expect(await dialog.findByText('Payment failed or was cancelled')).toBeInTheDocument();
  expect(dialog.queryByRole('alert')).not.toBeInTheDocument();
  await user.click(dialog.getByRole('button', { name: 'Try Again' }));
  expect(field(dialog, 'Amount to request')).toHaveValue('Balance');
  expect(field(dialog, 'Phone number')).toHaveValue('0712345678');
  expect(desk.calls.filter((c) => c.path === '/payments/mpesa/stkpush').map((c) => c.body)).toEqual([
    { bookingCode: 'WI-WALKIN-X', phoneNumber: '0712345678', amountType: 'balance' },
  ]);
  expect(shown).toEqual([]);
});

// Each press waits on what the desk sees once the one request is answered.
it.each<[string, () => Promise<HTMLElement>, string, () => Promise<unknown>]>([
  [
    '"Create Booking"',
    async () => {
      const dialog = await openPage();
      await fill(dialog, 'Cash collected now');
      return dialog.getByRole('button', { name: 'Create Booking' });
    },
    '/admin/bookings/manual',
    () => waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument()),
  ],
  [
    '"Send M-Pesa Prompt"',
    async () => (await toPaymentStep()).getByRole('button', { name: 'Send M-Pesa Prompt' }),
    '/payments/mpesa/stkpush',
    () => screen.findByText('Waiting for the guest to complete payment on their phone...'),
  ],
])('sends %s once however fast it is pressed twice', async (_name, reach, path, answered) => {
  const desk = fakeWalkIn();
  const button = await reach();
  pressTwice(button);
  await answered();
  await settleRequests();
  expect(desk.calls.filter((c) => c.path === path)).toHaveLength(1);
});
