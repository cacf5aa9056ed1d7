import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { renderApp, settleRequests } from '../test/renderApp';
import { fakeInventory, LARKSPUR, refusal, roomType, signInAs, switchProperty, WILLOWMERE } from '../test/inventory';
import { fakePricing, policy } from '../test/pricing';
import { recordNotifications } from '../test/notifications';
import { newLog } from '../test/serviceLog';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

// This suite also runs under a zone west and a zone east of Greenwich: the
// days picked must go out unchanged in both.
const side = process.env.TZ_SIDE;

it.runIf(side !== undefined)(`runs ${side} of Greenwich`, () => {
  const offset = new Date(2025, 7, 1, 12).getTimezoneOffset();
  expect(side === 'west' ? offset > 0 : offset < 0).toBe(true);
});

const DELUXE = roomType({ id: 'type-deluxe', name: 'Deluxe Room' });
const INACTIVE = roomType({ id: 'type-old', name: 'Old Wing', isActive: false });
const STANDARD = policy({ id: 'policy-standard', name: 'Standard', isDefault: true });
const FLEXIBLE = policy({ id: 'policy-flex', name: 'Flexible' });

type Scope = ReturnType<typeof within>;

function fakeAll() {
  const log = newLog();
  fakeInventory({ roomTypes: [DELUXE, INACTIVE] }, log);
  return fakePricing({ policies: [STANDARD, FLEXIBLE] }, log);
}

async function openDialog(): Promise<Scope> {
  await user.click(screen.getByRole('button', { name: 'New rate plan' }));
  return within(await screen.findByRole('dialog', { name: 'New Rate Plan' }));
}

async function openPage() {
  renderApp('/pricing');
  await screen.findByText('No rate plans yet.');
  return openDialog();
}

const field = (dialog: Scope, name: string): HTMLInputElement => dialog.getByRole('textbox', { name });

async function choose(dialog: Scope, label: string, option: string) {
  await user.click(field(dialog, label));
  await user.click(await screen.findByRole('option', { name: option }));
}

async function fill(
  dialog: Scope,
  values: { type?: string; name?: string; price?: string; policy?: string; from?: string; to?: string },
) {
  if (values.type) await choose(dialog, 'Room Type', values.type);
  if (values.name) await user.type(field(dialog, 'Name'), values.name);
  if (values.price !== undefined) {
    await user.clear(field(dialog, 'Price override'));
    if (values.price !== '') await user.type(field(dialog, 'Price override'), values.price);
  }
  if (values.policy) await choose(dialog, 'Cancellation policy (optional)', values.policy);
  if (values.from) await user.type(field(dialog, 'Valid from'), values.from);
  if (values.to) await user.type(field(dialog, 'Valid to'), values.to);
  await user.click(dialog.getByText('Price override'));
}

const submit = (dialog: Scope) => user.click(dialog.getByRole('button', { name: 'Create Rate Plan' }));
const posted = (log: { calls: Array<{ method: string; body?: unknown }> }) =>
  log.calls.filter((c) => c.method === 'POST').map((c) => c.body);

const AUGUST = { type: 'Deluxe Room', name: 'August Discount', price: '8500.5', from: '2025-08-01', to: '2025-08-31' };

beforeEach(() => signInAs('admin'));

it('offers every room type, inactive ones too, and every policy', async () => {
  fakeAll();
  const dialog = await openPage();
  await user.click(field(dialog, 'Room Type'));
  expect((await screen.findAllByRole('option')).map((o) => o.textContent)).toEqual(['Deluxe Room', 'Old Wing']);
  await user.keyboard('{Escape}');
  await user.click(field(dialog, 'Cancellation policy (optional)'));
  expect((await screen.findAllByRole('option')).map((o) => o.textContent)).toEqual(['Standard', 'Flexible']);
  expect(field(dialog, 'Cancellation policy (optional)')).toHaveAttribute(
    'placeholder',
    'Fall back to property default',
  );
});

it('sends the plan with the days as typed and no policy as null, then resets and closes', async () => {
  const log = fakeAll();
  const shown = recordNotifications();
  let dialog = await openPage();
  await fill(dialog, AUGUST);
  await submit(dialog);
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  const bodies = posted(log);
  expect(bodies).toEqual([
    {
      roomTypeId: DELUXE.id,
      name: 'August Discount',
      priceOverride: 8500.5,
      cancellationPolicyId: null,
      validFrom: '2025-08-01',
      validTo: '2025-08-31',
    },
  ]);
  expect(Object.keys(bodies[0] as object)).toEqual([
    'roomTypeId',
    'name',
    'priceOverride',
    'cancellationPolicyId',
    'validFrom',
    'validTo',
  ]);
  expect(shown).toEqual([{ message: 'Rate plan created.', color: 'green', autoClose: undefined, position: undefined }]);
  expect(await screen.findByText('August Discount', { selector: 'p' })).toBeInTheDocument();
  dialog = await openDialog();
  expect(
    [
      field(dialog, 'Room Type'),
      field(dialog, 'Name'),
      field(dialog, 'Price override'),
      field(dialog, 'Valid from'),
    ].map((f) => f.value),
  ).toEqual(['', '', '0', '']);
});

it('sends the chosen policy, and null again once the select is cleared', async () => {
  const log = fakeAll();
  server.use(
    http.post(`${API}/admin/rate-plans`, async ({ request }) => {
      log.calls.push({ method: 'POST', path: '/admin/rate-plans', search: '', body: await request.json() });
      return refusal('Try again', 500);
    }),
  );
  const shown = recordNotifications();
  const refused = { message: 'Try again', color: 'red', autoClose: undefined, position: undefined };
  const dialog = await openPage();
  await fill(dialog, { ...AUGUST, policy: 'Flexible' });
  await submit(dialog);
  // The refusal shown, the dialog takes the next press.
  await waitFor(() => expect(shown).toEqual([refused]));
  const clear = field(dialog, 'Cancellation policy (optional)').parentElement!.querySelector('button')!;
  await user.click(clear);
  await submit(dialog);
  await waitFor(() => expect(shown).toEqual([refused, refused]));
  expect(posted(log).map((body) => (body as { cancellationPolicyId: unknown }).cancellationPolicyId)).toEqual([
    'policy-flex',
    null,
  ]);
});

it('sends a day picked on the calendar as that day', async () => {
  const log = fakeAll();
  const dialog = await openPage();
  await fill(dialog, { ...AUGUST, from: '2025-08-15' });
  await user.click(field(dialog, 'Valid from'));
  await user.click(await screen.findByRole('button', { name: '1 August 2025' }));
  expect(field(dialog, 'Valid from')).toHaveValue('2025-08-01');
  await submit(dialog);
  await waitFor(() => expect(posted(log)).toHaveLength(1));
  expect(posted(log)[0]).toMatchObject({ validFrom: '2025-08-01', validTo: '2025-08-31' });
});

it('sends a span whose end comes before its start unchanged', async () => {
  const log = fakeAll();
  const dialog = await openPage();
  await fill(dialog, { ...AUGUST, from: '2025-08-31', to: '2025-08-01' });
  await submit(dialog);
  await waitFor(() => expect(posted(log)).toHaveLength(1));
  expect(posted(log)[0]).toMatchObject({ validFrom: '2025-08-31', validTo: '2025-08-01' });
});

it.each([
  ['without a room type', { ...AUGUST, type: undefined }, 1, null],
  ['without a name', { ...AUGUST, name: undefined }, 1, null],
  ['without a price', { ...AUGUST, price: '' }, 1, null],
  ['without dates', { ...AUGUST, from: undefined, to: undefined }, 2, 'Please select valid dates'],
  ['with a day that does not exist', { ...AUGUST, from: '2025-02-30' }, 0, 'Please select valid dates'],
  ['with a date in another form', { ...AUGUST, to: '31/08/2025' }, 0, 'Please select valid dates'],
])('sends nothing %s', async (_name, values, requiredMarks, notification) => {
  const log = fakeAll();
  const shown = recordNotifications();
  const dialog = await openPage();
  await fill(dialog, values);
  await submit(dialog);
  // Empty required fields, dates included, are each marked.
  if (requiredMarks > 0) await waitFor(() => expect(dialog.getAllByText('Required')).toHaveLength(requiredMarks));
  if (notification)
    await waitFor(() =>
      expect(shown).toEqual([{ message: notification, color: 'red', autoClose: undefined, position: undefined }]),
    );
  await settleRequests();
  expect(posted(log)).toEqual([]);
  expect(screen.getByRole('dialog', { name: 'New Rate Plan' })).toBeInTheDocument();
});

it('keeps the values when cancelled and after a refusal, showing the service message', async () => {
  fakeAll();
  server.use(http.post(`${API}/admin/rate-plans`, () => refusal('Valid to must not be before valid from', 400)));
  const shown = recordNotifications();
  let dialog = await openPage();
  await fill(dialog, AUGUST);
  await user.click(dialog.getByRole('button', { name: 'Cancel' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  dialog = await openDialog();
  expect(field(dialog, 'Name')).toHaveValue('August Discount');
  expect(field(dialog, 'Valid to')).toHaveValue('2025-08-31');
  await submit(dialog);
  await waitFor(() =>
    expect(shown).toEqual([
      { message: 'Valid to must not be before valid from', color: 'red', autoClose: undefined, position: undefined },
    ]),
  );
  expect(field(dialog, 'Room Type')).toHaveValue('Deluxe Room');
  expect(field(dialog, 'Valid from')).toHaveValue('2025-08-01');
});

it('empties the room type and the policy of the other property after a switch, shown and sent alike', async () => {
  signInAs('superadmin', LARKSPUR);
  const LAKE = roomType({ id: 'type-lake', name: 'Lake Lodge' });
  const log = newLog();
  fakeInventory({ roomTypes: [DELUXE], elsewhere: { [WILLOWMERE]: { roomTypes: [LAKE] } } }, log);
  fakePricing(
    {
      policies: [STANDARD, FLEXIBLE],
      elsewhere: { [WILLOWMERE]: { policies: [policy({ id: 'policy-lake', name: 'Lakeside' })] } },
    },
    log,
  );
  let dialog = await openPage();
  await fill(dialog, { ...AUGUST, policy: 'Flexible' });
  await user.click(dialog.getByRole('button', { name: 'Cancel' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  await switchProperty(user, 'Willowmere Resort');
  dialog = await openDialog();
  await waitFor(() => expect(field(dialog, 'Room Type')).toHaveValue(''));
  expect(field(dialog, 'Cancellation policy (optional)')).toHaveValue('');
  expect(field(dialog, 'Name')).toHaveValue('August Discount');
  await submit(dialog);
  expect(await dialog.findByText('Required')).toBeInTheDocument();
  await choose(dialog, 'Room Type', 'Lake Lodge');
  await submit(dialog);
  await waitFor(() => expect(posted(log)).toHaveLength(1));
  expect(posted(log)[0]).toMatchObject({ roomTypeId: LAKE.id, cancellationPolicyId: null });
  expect(log.calls.find((call) => call.method === 'POST')?.search).toBe(`?propertyId=${WILLOWMERE}`);
});
