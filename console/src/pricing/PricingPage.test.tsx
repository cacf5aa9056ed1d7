import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { fakeInventory, LARKSPUR, refusal, roomType, signInAs, switchProperty, WILLOWMERE } from '../test/inventory';
import { fakePricing, policy, ratePlan } from '../test/pricing';
import { recordNotifications } from '../test/notifications';
import { holdReads, newLog } from '../test/serviceLog';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

const DELUXE = roomType({ id: 'type-deluxe', name: 'Deluxe Room' });
const PLANS = [
  ratePlan({
    id: 'plan-aug',
    name: 'August Discount',
    roomTypeId: DELUXE.id,
    priceOverride: 12500,
    validFrom: '2025-08-01',
    validTo: '2025-08-31',
  }),
  ratePlan({
    id: 'plan-old',
    name: 'Old Rate',
    roomTypeId: 'type-gone',
    priceOverride: '9000.00',
    isActive: false,
    validFrom: '2024-12-31',
    validTo: '2025-01-02',
  }),
  ratePlan({ id: 'plan-half', name: 'Half Board', roomTypeId: DELUXE.id, priceOverride: 1234.5 }),
];
const STANDARD = policy({
  id: 'policy-standard',
  name: 'Standard',
  depositPct: 30,
  isDefault: true,
  tiers: [
    { days_before: 15, refund_pct: 100 },
    { hours_before: 48, refund_pct: 0 },
  ],
});
const FLEXIBLE = policy({ id: 'policy-flex', name: 'Flexible', depositPct: 0, tiers: [] });

function fakeAll() {
  const log = newLog();
  fakeInventory({ roomTypes: [DELUXE] }, log);
  return fakePricing({ plans: PLANS, policies: [STANDARD, FLEXIBLE] }, log);
}

async function openPricing() {
  renderApp('/pricing');
  await screen.findByRole('heading', { name: 'Pricing' });
}

async function showPolicies() {
  await user.click(screen.getByRole('tab', { name: 'Cancellation policies' }));
  return within(screen.getByRole('tabpanel', { name: 'Cancellation policies' }));
}

const rowOf = (name: string) => screen.getByText(name, { selector: 'p' }).closest('tr') as HTMLElement;
const cells = (name: string) =>
  within(rowOf(name))
    .getAllByRole('cell')
    .map((cell) => cell.textContent);
const changes = (log: { calls: Array<{ method: string }> }) => log.calls.filter((c) => c.method !== 'GET');

beforeEach(() => signInAs('admin'));
afterEach(() => vi.restoreAllMocks());

it.each([
  ['an admin', 'admin' as const, ''],
  ['a superadmin with a property', 'superadmin' as const, `?propertyId=${WILLOWMERE}`],
])('reads plans, room types and policies at once for %s', async (_name, role, scope) => {
  signInAs(role, WILLOWMERE);
  const log = fakeAll();
  await openPricing();
  await screen.findByText('August Discount', { selector: 'p' });
  await waitFor(() => expect(log.calls).toHaveLength(3));
  expect([...log.calls].sort((a, b) => a.path.localeCompare(b.path))).toEqual([
    { method: 'GET', path: '/admin/cancellation-policies', search: scope },
    { method: 'GET', path: '/admin/rate-plans', search: scope },
    { method: 'GET', path: '/admin/room-types', search: `${scope === '' ? '?' : `${scope}&`}pageSize=100` },
  ]);
});

it('lists the plans with their type, price, span and status', async () => {
  fakeAll();
  await openPricing();
  await screen.findByText('August Discount', { selector: 'p' });
  await waitFor(() => expect(cells('August Discount')[1]).toBe('Deluxe Room'));
  expect(cells('August Discount')).toEqual([
    'August Discount',
    'Deluxe Room',
    '12,500',
    '1 Aug 2025to 31 Aug 2025',
    'active',
    'Deactivate',
  ]);
  expect(cells('Old Rate')).toEqual(['Old Rate', '-', '9000.00', '31 Dec 2024to 2 Jan 2025', 'inactive', 'Activate']);
  expect(cells('Half Board')[2]).toBe('1,234.5');
  expect(
    screen
      .getAllByRole('row')
      .slice(1)
      .map((row) => within(row).getAllByRole('cell')[0].textContent),
  ).toEqual(['August Discount', 'Old Rate', 'Half Board']);
});

it.each([
  ['cannot be loaded', () => refusal('Database unavailable', 500)],
  ['are empty', () => Response.json({ success: true, data: [] })],
])('shows the empty texts when the lists %s', async (_name, answer) => {
  fakeInventory({ roomTypes: [DELUXE] });
  server.use(http.get(`${API}/admin/rate-plans`, answer), http.get(`${API}/admin/cancellation-policies`, answer));
  await openPricing();
  expect(await screen.findByText('No rate plans yet.')).toBeInTheDocument();
  const policies = await showPolicies();
  expect(await policies.findByText('No cancellation policies yet.')).toBeInTheDocument();
});

describe('a plan', () => {
  it.each([
    ['switches an active plan off', 'August Discount', 'Deactivate', 'plan-aug', false, 'Activate'],
    ['switches an inactive plan on', 'Old Rate', 'Activate', 'plan-old', true, 'Deactivate'],
  ])('%s at once and silently, the row following the service', async (_name, name, button, id, isActive, after) => {
    const log = fakeAll();
    const confirm = vi.spyOn(window, 'confirm');
    const shown = recordNotifications();
    await openPricing();
    await screen.findByText(name, { selector: 'p' });
    await user.click(within(rowOf(name)).getByRole('button', { name: button }));
    expect(await within(rowOf(name)).findByRole('button', { name: after })).toBeInTheDocument();
    expect(changes(log)).toEqual([
      { method: 'PATCH', path: `/admin/rate-plans/${id}`, search: '', body: { isActive } },
    ]);
    expect(shown).toEqual([]);
    expect(confirm).not.toHaveBeenCalled();
  });

  it('keeps every row busy until the list is back', async () => {
    const log = fakeAll();
    await openPricing();
    await screen.findByText('August Discount', { selector: 'p' });
    const release = holdReads(log);
    log.events.length = 0;
    await user.click(within(rowOf('August Discount')).getByRole('button', { name: 'Deactivate' }));
    await waitFor(() => expect(log.events).toEqual(['PATCH /admin/rate-plans/plan-aug', 'GET /admin/rate-plans']));
    expect(within(rowOf('Old Rate')).getByRole('button', { name: 'Activate' })).toBeDisabled();
    expect(within(rowOf('August Discount')).getByRole('button', { name: 'Delete' })).toBeEnabled();
    release();
    await waitFor(() => expect(within(rowOf('Old Rate')).getByRole('button', { name: 'Activate' })).toBeEnabled());
    expect(within(rowOf('August Discount')).getByRole('button', { name: 'Activate' })).toBeEnabled();
  });

  it('shows a refused switch in red', async () => {
    fakeAll();
    server.use(http.patch(`${API}/admin/rate-plans/:id`, () => refusal('Plan overlaps another plan', 409)));
    const shown = recordNotifications();
    await openPricing();
    await screen.findByText('August Discount', { selector: 'p' });
    await user.click(within(rowOf('August Discount')).getByRole('button', { name: 'Deactivate' }));
    await waitFor(() =>
      expect(shown).toEqual([
        { message: 'Plan overlaps another plan', color: 'red', autoClose: undefined, position: undefined },
      ]),
    );
  });

  it.each([
    ['declined', false, []],
    ['accepted', true, [{ method: 'DELETE', path: '/admin/rate-plans/plan-half', search: '' }]],
  ])('is deleted only when the question is %s, silently', async (_name, answer, expected) => {
    const log = fakeAll();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    const shown = recordNotifications();
    await openPricing();
    await screen.findByText('Half Board', { selector: 'p' });
    await user.click(within(rowOf('Half Board')).getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenCalledWith('Delete this rate plan?');
    if (answer)
      await waitFor(() => expect(screen.queryByText('Half Board', { selector: 'p' })).not.toBeInTheDocument());
    else await settleRequests();
    expect(changes(log)).toEqual(expected);
    expect(shown).toEqual([]);
  });
});

describe('the policies tab', () => {
  it('shows deposits, tiers in order and the default, which cannot be deleted', async () => {
    fakeAll();
    await openPricing();
    const tab = await showPolicies();
    await tab.findByText('Standard', { selector: 'p' });
    expect(cells('Standard').slice(0, 4)).toEqual(['Standard', '30%', '15d → 100%48h → 0%', 'Default']);
    expect(cells('Flexible').slice(0, 4)).toEqual(['Flexible', '0%', '', '']);
    const standard = within(rowOf('Standard'));
    expect(standard.queryByRole('button', { name: 'Set as default' })).not.toBeInTheDocument();
    expect(standard.getByRole('button', { name: "Can't delete the default policy" })).toBeDisabled();
    const flexible = within(rowOf('Flexible'));
    expect(flexible.getByRole('button', { name: 'Set as default' })).toBeEnabled();
    expect(flexible.getByRole('button', { name: 'Delete' })).toBeEnabled();
  });

  it('makes another policy the default without a body and reports it once the list is back', async () => {
    const log = fakeAll();
    const shown = recordNotifications((n) => log.events.push(`notified ${String(n.message)}`));
    await openPricing();
    const tab = await showPolicies();
    await tab.findByText('Flexible', { selector: 'p' });
    log.listDelay = 60;
    await user.click(within(rowOf('Flexible')).getByRole('button', { name: 'Set as default' }));
    await waitFor(() => expect(shown).toHaveLength(1));
    expect(shown).toEqual([
      { message: 'Default policy updated.', color: 'green', autoClose: undefined, position: undefined },
    ]);
    expect(changes(log)).toEqual([
      { method: 'PATCH', path: '/admin/cancellation-policies/policy-flex/set-default', search: '' },
    ]);
    const patched = log.events.indexOf('PATCH /admin/cancellation-policies/policy-flex/set-default');
    const answered = log.events.indexOf('answered GET /admin/cancellation-policies', patched);
    expect(answered).toBeGreaterThan(patched);
    expect(log.events.indexOf('notified Default policy updated.')).toBeGreaterThan(answered);
    expect(cells('Flexible')[3]).toBe('Default');
    expect(within(rowOf('Standard')).getByRole('button', { name: 'Set as default' })).toBeInTheDocument();
  });

  it.each([
    ['declined', false, []],
    ['accepted', true, [{ method: 'DELETE', path: '/admin/cancellation-policies/policy-flex', search: '' }]],
  ])('deletes a policy only when the question is %s, silently', async (_name, answer, expected) => {
    const log = fakeAll();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    const shown = recordNotifications();
    await openPricing();
    const tab = await showPolicies();
    await tab.findByText('Flexible', { selector: 'p' });
    await user.click(within(rowOf('Flexible')).getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenCalledWith('Delete this policy?');
    if (answer) await waitFor(() => expect(screen.queryByText('Flexible', { selector: 'p' })).not.toBeInTheDocument());
    else await settleRequests();
    expect(changes(log)).toEqual(expected);
    expect(shown).toEqual([]);
  });

  it('shows a refused deletion in red and keeps the row', async () => {
    fakeAll();
    server.use(http.delete(`${API}/admin/cancellation-policies/:id`, () => refusal('Policy is in use', 409)));
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const shown = recordNotifications();
    await openPricing();
    const tab = await showPolicies();
    await tab.findByText('Flexible', { selector: 'p' });
    await user.click(within(rowOf('Flexible')).getByRole('button', { name: 'Delete' }));
    await waitFor(() =>
      expect(shown).toEqual([{ message: 'Policy is in use', color: 'red', autoClose: undefined, position: undefined }]),
    );
    expect(rowOf('Flexible')).toBeInTheDocument();
  });
});

it("lists the other property's plans and policies once a superadmin switches to it", async () => {
  signInAs('superadmin', LARKSPUR);
  const LAKE = roomType({ id: 'type-lake', name: 'Lake Lodge' });
  const log = newLog();
  fakeInventory({ roomTypes: [DELUXE], elsewhere: { [WILLOWMERE]: { roomTypes: [LAKE] } } }, log);
  fakePricing(
    {
      plans: PLANS,
      policies: [STANDARD, FLEXIBLE],
      elsewhere: {
        [WILLOWMERE]: {
          plans: [ratePlan({ id: 'plan-lake', name: 'Lake Weekend', roomTypeId: LAKE.id })],
          policies: [policy({ id: 'policy-lake', name: 'Lakeside', isDefault: true })],
        },
      },
    },
    log,
  );
  await openPricing();
  await screen.findByText('August Discount', { selector: 'p' });
  await switchProperty(user, 'Willowmere Resort');
  await waitFor(() => expect(cells('Lake Weekend')[1]).toBe('Lake Lodge'));
  expect(screen.queryByText('August Discount', { selector: 'p' })).not.toBeInTheDocument();
  const tab = await showPolicies();
  expect(await tab.findByText('Lakeside', { selector: 'p' })).toBeInTheDocument();
  expect(tab.queryByText('Standard', { selector: 'p' })).not.toBeInTheDocument();
});

it.each([
  ['Deactivate', 'August Discount', false, 'PATCH /admin/rate-plans/plan-aug'],
  ['Delete', 'Half Board', false, 'DELETE /admin/rate-plans/plan-half'],
  ['Set as default', 'Flexible', true, 'PATCH /admin/cancellation-policies/policy-flex/set-default'],
])('sends "%s" of %s once however fast it is pressed twice', async (button, name, onPolicies, change) => {
  const log = fakeAll();
  vi.spyOn(window, 'confirm').mockReturnValue(true);
  await openPricing();
  if (onPolicies) await showPolicies();
  await screen.findByText(name, { selector: 'p' });
  pressTwice(within(rowOf(name)).getByRole('button', { name: button }));
  const sent = () => changes(log).filter((c) => `${c.method} ${(c as { path?: string }).path}` === change);
  await waitFor(() => expect(sent()).toHaveLength(1));
  await settleRequests();
  expect(sent()).toHaveLength(1);
});
