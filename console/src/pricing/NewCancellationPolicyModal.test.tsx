import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { renderApp } from '../test/renderApp';
import { fakeInventory, refusal, signInAs } from '../test/inventory';
import { fakePricing } from '../test/pricing';
import { recordNotifications } from '../test/notifications';
import { newLog } from '../test/serviceLog';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

type Scope = ReturnType<typeof within>;

function fakeAll() {
  const log = newLog();
  fakeInventory({}, log);
  return fakePricing({}, log);
}

async function openDialog(): Promise<Scope> {
  await user.click(screen.getByRole('tab', { name: 'Cancellation policies' }));
  await user.click(await screen.findByRole('button', { name: 'New policy' }));
  return within(await screen.findByRole('dialog', { name: 'New Cancellation Policy' }));
}

async function openPage() {
  renderApp('/pricing');
  await screen.findByText('No rate plans yet.');
  return openDialog();
}

/** Each tier line as shown: cutoff, value and refund, in order. */
const rows = (dialog: Scope) => {
  const types = dialog.getAllByRole('textbox', { name: 'Cutoff type' }) as HTMLInputElement[];
  const values = dialog.getAllByRole('textbox', { name: 'Cutoff value' }) as HTMLInputElement[];
  const refunds = dialog.getAllByRole('textbox', { name: 'Refund %' }) as HTMLInputElement[];
  return types.map((type, n) => [type.value, values[n].value, refunds[n].value]);
};
const visibleLabels = (dialog: Scope) =>
  ['Cutoff type', 'Cutoff value', 'Refund %'].map((text) => dialog.queryAllByText(text, { selector: 'label' }).length);
const removeRow = (dialog: Scope, n: number) => user.click(dialog.getAllByRole('button', { name: 'Remove tier' })[n]);
const posted = (log: { calls: Array<{ method: string; body?: unknown }> }) =>
  log.calls.filter((c) => c.method === 'POST').map((c) => c.body);
const submit = (dialog: Scope) => user.click(dialog.getByRole('button', { name: 'Create Policy' }));

beforeEach(() => signInAs('admin'));

it('starts with two tiers, the labels on the first line only', async () => {
  fakeAll();
  const dialog = await openPage();
  expect(dialog.getByRole('textbox', { name: 'Deposit %' })).toHaveValue('30');
  expect(rows(dialog)).toEqual([
    ['Days before', '15', '100'],
    ['Hours before', '48', '0'],
  ]);
  expect(visibleLabels(dialog)).toEqual([1, 1, 1]);
  expect(dialog.getByRole('checkbox', { name: 'Set as default policy' })).not.toBeChecked();
});

it('adds "days_before" 1 with refund 0 at the end, and moves the labels when the first line goes', async () => {
  fakeAll();
  const dialog = await openPage();
  await user.click(dialog.getByRole('button', { name: 'Add Tier' }));
  expect(rows(dialog).at(-1)).toEqual(['Days before', '1', '0']);
  await removeRow(dialog, 0);
  expect(rows(dialog)).toEqual([
    ['Hours before', '48', '0'],
    ['Days before', '1', '0'],
  ]);
  expect(visibleLabels(dialog)).toEqual([1, 1, 1]);
  const firstLabel = dialog.getByText('Cutoff type', { selector: 'label' });
  expect(firstLabel.closest('div')!.querySelector('input')).toBe(
    dialog.getAllByRole('textbox', { name: 'Cutoff type' })[0],
  );
});

it('sends each line as one cutoff key and its refund, in order', async () => {
  const log = fakeAll();
  const dialog = await openPage();
  await user.type(dialog.getByRole('textbox', { name: 'Name' }), 'Standard');
  await user.click(dialog.getByRole('button', { name: 'Add Tier' }));
  // The third line becomes an hours cutoff; re-choosing a shown type keeps it.
  await user.click(dialog.getAllByRole('textbox', { name: 'Cutoff type' })[2]);
  await user.click(await screen.findByRole('option', { name: 'Hours before' }));
  await user.click(dialog.getAllByRole('textbox', { name: 'Cutoff type' })[0]);
  await user.click(await screen.findByRole('option', { name: 'Days before' }));
  expect(rows(dialog)[0][0]).toBe('Days before');
  await user.click(dialog.getByRole('checkbox', { name: 'Set as default policy' }));
  await submit(dialog);
  await waitFor(() => expect(posted(log)).toHaveLength(1));
  const body = posted(log)[0] as { tiers: object[] };
  expect(body).toEqual({
    name: 'Standard',
    depositPct: 30,
    isDefault: true,
    tiers: [
      { days_before: 15, refund_pct: 100 },
      { hours_before: 48, refund_pct: 0 },
      { hours_before: 1, refund_pct: 0 },
    ],
  });
  expect(Object.keys(body)).toEqual(['name', 'depositPct', 'isDefault', 'tiers']);
  expect(body.tiers.map((tier) => Object.keys(tier))).toEqual([
    ['days_before', 'refund_pct'],
    ['hours_before', 'refund_pct'],
    ['hours_before', 'refund_pct'],
  ]);
});

it('sends a policy without tiers as an empty list and shows it with an empty tiers cell', async () => {
  const log = fakeAll();
  const shown = recordNotifications();
  let dialog = await openPage();
  await user.type(dialog.getByRole('textbox', { name: 'Name' }), 'No refunds');
  await removeRow(dialog, 1);
  await removeRow(dialog, 0);
  expect(dialog.queryAllByRole('textbox', { name: 'Cutoff type' })).toEqual([]);
  await submit(dialog);
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  expect(posted(log)).toEqual([{ name: 'No refunds', depositPct: 30, isDefault: false, tiers: [] }]);
  expect(shown).toEqual([
    { message: 'Cancellation policy created.', color: 'green', autoClose: undefined, position: undefined },
  ]);
  const row = (await screen.findByText('No refunds', { selector: 'p' })).closest('tr')!;
  expect(within(row).getAllByRole('cell')[2].textContent).toBe('');
  // Reset to the starting values, the two tiers included.
  dialog = await openDialog();
  expect(dialog.getByRole('textbox', { name: 'Name' })).toHaveValue('');
  expect(rows(dialog)).toEqual([
    ['Days before', '15', '100'],
    ['Hours before', '48', '0'],
  ]);
});

it.each([
  ['without a name', '', '30'],
  ['with no deposit', 'Standard', ''],
])('sends nothing %s', async (_name, name, deposit) => {
  const log = fakeAll();
  const dialog = await openPage();
  if (name) await user.type(dialog.getByRole('textbox', { name: 'Name' }), name);
  await user.clear(dialog.getByRole('textbox', { name: 'Deposit %' }));
  if (deposit) await user.type(dialog.getByRole('textbox', { name: 'Deposit %' }), deposit);
  await submit(dialog);
  expect(await dialog.findByText('Required')).toBeInTheDocument();
  expect(posted(log)).toEqual([]);
});

it('keeps the values when cancelled and after a refusal', async () => {
  fakeAll();
  server.use(
    http.post(`${API}/admin/cancellation-policies`, () => refusal('refund_pct must be between 0 and 100', 400)),
  );
  const shown = recordNotifications();
  let dialog = await openPage();
  await user.type(dialog.getByRole('textbox', { name: 'Name' }), 'Strict');
  await removeRow(dialog, 0);
  await user.click(dialog.getByRole('button', { name: 'Cancel' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  dialog = await openDialog();
  expect(rows(dialog)).toEqual([['Hours before', '48', '0']]);
  await submit(dialog);
  await waitFor(() =>
    expect(shown).toEqual([
      { message: 'refund_pct must be between 0 and 100', color: 'red', autoClose: undefined, position: undefined },
    ]),
  );
  expect(dialog.getByRole('textbox', { name: 'Name' })).toHaveValue('Strict');
  expect(rows(dialog)).toEqual([['Hours before', '48', '0']]);
});
