import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { LARKSPUR, signInAs, WILLOWMERE } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { holdReads, refusal } from '../test/serviceLog';
import { fakeStaff } from '../test/staff';
import type { PendingApplicant, StaffAccount } from './api';

const user = userEvent.setup({ delay: null });

const account = (fields: Partial<StaffAccount> & Pick<StaffAccount, 'id' | 'firstName'>): StaffAccount => ({
  lastName: 'Otieno',
  email: `${fields.firstName.toLowerCase()}@brimhale.test`,
  role: 'staff',
  propertyId: LARKSPUR,
  isActive: true,
  ...fields,
});
const ACCOUNTS = [
  account({ id: 'a-1', firstName: 'Amina', role: 'admin' }),
  account({ id: 'a-2', firstName: 'Brian', propertyId: WILLOWMERE, isActive: false }),
  account({ id: 'a-3', firstName: 'Root', role: 'superadmin', propertyId: null }),
  account({ id: 'a-4', firstName: 'Gone', propertyId: 'property-elsewhere' }),
];
const applicant = (fields: Partial<PendingApplicant> & Pick<PendingApplicant, 'id' | 'firstName'>) => ({
  lastName: 'Mwangi',
  email: `${fields.firstName.toLowerCase()}@example.com`,
  phone: null,
  ...fields,
});
const APPLICANTS = [
  applicant({ id: 'p-1', firstName: 'Wanjiru', phone: '0722000000' }),
  applicant({ id: 'p-2', firstName: 'Otieno' }),
];

const rowOf = (name: string) => screen.getByText(name).closest('tr') as HTMLElement;
const cardOf = (name: string) => screen.getByRole('group', { name });
const sent = (staff: ReturnType<typeof fakeStaff>, method: string) => staff.calls.filter((c) => c.method === method);

async function openStaff() {
  renderApp('/staff');
  await screen.findByRole('heading', { name: 'Staff accounts' });
}
async function openApplicants() {
  await openStaff();
  await user.click(screen.getByRole('tab', { name: 'Pending applicants' }));
}

afterEach(() => vi.restoreAllMocks());

it.each(['admin', 'staff'] as const)('shows a %s one line and asks the service nothing', async (role) => {
  signInAs(role);
  const staff = fakeStaff({ accounts: ACCOUNTS });
  renderApp('/staff');
  expect(await screen.findByText('Only superadmin accounts can manage staff.')).toBeInTheDocument();
  expect(screen.queryByRole('heading', { name: 'Staff accounts' })).not.toBeInTheDocument();
  await settleRequests();
  expect(staff.calls.filter((c) => c.path.startsWith('/admin/staff'))).toEqual([]);
});

describe('as a superadmin', () => {
  beforeEach(() => signInAs('superadmin', WILLOWMERE));

  it('lists every property’s accounts whatever property is picked', async () => {
    const staff = fakeStaff({ accounts: ACCOUNTS });
    await openStaff();
    await screen.findByText('Amina Otieno');
    const cells = (name: string) =>
      within(rowOf(name))
        .getAllByRole('cell')
        .map((cell) => cell.textContent);
    expect(cells('Amina Otieno').slice(0, 5)).toEqual([
      'Amina Otieno',
      'amina@brimhale.test',
      'Admin',
      'Larkspur Hotel',
      'active',
    ]);
    expect(cells('Brian Otieno').slice(2, 5)).toEqual(['Staff', 'Willowmere Resort', 'inactive']);
    expect(cells('Root Otieno').slice(2, 4)).toEqual(['Superadmin', '-']);
    expect(cells('Gone Otieno')[3]).toBe('-');
    expect(within(rowOf('Brian Otieno')).getByRole('button', { name: 'Reactivate Brian Otieno' })).toBeInTheDocument();
    expect(staff.calls.find((c) => c.path === '/admin/staff')?.search).toBe('');
  });

  it('deactivates only once confirmed, then shows the service’s new state', async () => {
    const staff = fakeStaff({ accounts: ACCOUNTS });
    const shown = recordNotifications();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    await openStaff();
    await user.click(await screen.findByRole('button', { name: 'Deactivate Amina Otieno' }));
    expect(confirm).toHaveBeenLastCalledWith("Deactivate Amina Otieno's account?");
    await settleRequests();
    expect(sent(staff, 'DELETE')).toEqual([]);

    await user.click(screen.getByRole('button', { name: 'Deactivate Amina Otieno' }));
    await waitFor(() => expect(shown.map((n) => n.message)).toContain('Account deactivated.'));
    expect(sent(staff, 'DELETE').map((c) => c.path)).toEqual(['/admin/staff/a-1']);
    expect(await within(rowOf('Amina Otieno')).findByText('inactive')).toBeInTheDocument();
  });

  // A change refreshes two lists, so its steps do not wait for them.
  it('reports a creation and closes the dialog while the lists are still reloading', async () => {
    const staff = fakeStaff({ accounts: ACCOUNTS });
    const shown = recordNotifications();
    await openStaff();
    await screen.findByText('Amina Otieno');
    await user.click(screen.getByRole('button', { name: 'New staff / admin' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Staff/Admin Account' });
    await user.type(within(dialog).getByLabelText(/Email/), 'njeri@larkspur.test');
    await user.type(within(dialog).getByLabelText(/First name/), 'Njeri');
    await user.type(within(dialog).getByLabelText(/Last name/), 'Kamau');
    await user.click(within(dialog).getByRole('textbox', { name: /Property/ }));
    await user.click(await screen.findByRole('option', { name: 'Larkspur Hotel' }));

    const release = holdReads(staff);
    staff.events.length = 0;
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'Account created - an invite email has been sent.' });
    await waitFor(() => expect(staff.events).toContain('GET /admin/staff'));
    expect(staff.events.filter((event) => event.startsWith('answered'))).toEqual([]);
    release();
    expect(await screen.findByText('Njeri Kamau')).toBeInTheDocument();
  });

  it('reactivates with isActive true, and shows a refusal in red', async () => {
    const staff = fakeStaff({ accounts: ACCOUNTS });
    const shown = recordNotifications();
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await openStaff();
    await user.click(await screen.findByRole('button', { name: 'Reactivate Brian Otieno' }));
    await waitFor(() => expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'Account reactivated.' }));
    expect(sent(staff, 'PATCH')[0]).toMatchObject({ path: '/admin/staff/a-2', body: { isActive: true } });

    server.use(http.delete(`${API}/admin/staff/:id`, () => refusal('You cannot deactivate your own account.', 409)));
    await user.click(screen.getByRole('button', { name: 'Deactivate Root Otieno' }));
    await waitFor(() =>
      expect(shown.at(-1)).toMatchObject({ color: 'red', message: 'You cannot deactivate your own account.' }),
    );
  });

  it('creates an account with the role left at staff, and keeps what was typed on a refusal', async () => {
    const staff = fakeStaff();
    const shown = recordNotifications();
    await openStaff();
    await user.click(screen.getByRole('button', { name: 'New staff / admin' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Staff/Admin Account' });
    await user.type(within(dialog).getByLabelText(/Email/), 'njeri@larkspur.test');
    await user.type(within(dialog).getByLabelText(/First name/), 'Njeri');
    await user.type(within(dialog).getByLabelText(/Last name/), 'Kamau');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    await settleRequests();
    expect(sent(staff, 'POST')).toEqual([]); // no property yet

    // Closing keeps what was typed.
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'New staff / admin' }));
    const again = await screen.findByRole('dialog', { name: 'New Staff/Admin Account' });
    expect(within(again).getByLabelText(/Email/)).toHaveValue('njeri@larkspur.test');
    await user.click(within(again).getByRole('textbox', { name: /Property/ }));
    await user.click(await screen.findByRole('option', { name: 'Willowmere Resort' }));

    server.use(http.post(`${API}/admin/staff`, () => refusal('An account with this e-mail already exists.', 409)));
    await user.click(within(again).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(shown.at(-1)).toMatchObject({ color: 'red' }));
    expect(within(again).getByLabelText(/Email/)).toHaveValue('njeri@larkspur.test');

    fakeStaff({}, staff);
    await user.click(within(again).getByRole('button', { name: 'Create' }));
    await waitFor(() =>
      expect(shown.at(-1)).toMatchObject({
        color: 'green',
        message: 'Account created - an invite email has been sent.',
      }),
    );
    expect(sent(staff, 'POST').at(-1)?.body).toEqual({
      email: 'njeri@larkspur.test',
      firstName: 'Njeri',
      lastName: 'Kamau',
      role: 'staff',
      propertyId: WILLOWMERE,
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await user.click(screen.getByRole('button', { name: 'New staff / admin' }));
    expect(within(await screen.findByRole('dialog')).getByLabelText(/Email/)).toHaveValue('');
  });

  it('shows each applicant, with the phone only when given', async () => {
    fakeStaff({ applicants: APPLICANTS });
    await openApplicants();
    expect(await within(cardOf('Wanjiru Mwangi')).findByText('wanjiru@example.com · 0722000000')).toBeInTheDocument();
    expect(within(cardOf('Otieno Mwangi')).getByText('otieno@example.com')).toBeInTheDocument();
    expect(within(cardOf('Otieno Mwangi')).getByRole('textbox', { name: 'Role' })).toHaveValue('admin');
  });

  it('invites only once a property is picked, with admin unless another role was chosen', async () => {
    const staff = fakeStaff({ applicants: APPLICANTS });
    const shown = recordNotifications();
    await openApplicants();
    const card = await screen.findByRole('group', { name: 'Wanjiru Mwangi' });
    await user.click(within(card).getByRole('button', { name: 'Invite' }));
    expect(shown.at(-1)).toMatchObject({ color: 'red', message: 'Pick a property before inviting.' });
    await settleRequests();
    expect(sent(staff, 'POST')).toEqual([]);

    await user.click(within(card).getByRole('textbox', { name: 'Property' }));
    await user.click(await screen.findByRole('option', { name: 'Larkspur Hotel' }));
    await user.click(within(card).getByRole('button', { name: 'Invite' }));
    await waitFor(() => expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'Invite sent.' }));
    expect(sent(staff, 'POST')[0]).toMatchObject({
      path: '/admin/staff/pending/p-1/invite',
      body: { propertyId: LARKSPUR, role: 'admin' },
    });
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Wanjiru Mwangi' })).not.toBeInTheDocument());

    // A chosen role is kept alongside the property chosen after it.
    const other = cardOf('Otieno Mwangi');
    await user.click(within(other).getByRole('textbox', { name: 'Role' }));
    await user.click(await screen.findByRole('option', { name: 'staff' }));
    await user.click(within(other).getByRole('textbox', { name: 'Property' }));
    await user.click(await screen.findByRole('option', { name: 'Willowmere Resort' }));
    await user.click(within(other).getByRole('button', { name: 'Invite' }));
    await waitFor(() => expect(sent(staff, 'POST')).toHaveLength(2));
    expect(sent(staff, 'POST')[1].body).toEqual({ propertyId: WILLOWMERE, role: 'staff' });
  });

  it('discards an application only once confirmed, without a notification', async () => {
    const staff = fakeStaff({ applicants: APPLICANTS });
    const shown = recordNotifications();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    await openApplicants();
    await user.click(await screen.findByRole('button', { name: 'Discard Otieno Mwangi' }));
    expect(confirm).toHaveBeenCalledWith('Discard this application?');
    await settleRequests();
    expect(sent(staff, 'DELETE')).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'Discard Otieno Mwangi' }));
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Otieno Mwangi' })).not.toBeInTheDocument());
    expect(sent(staff, 'DELETE').map((c) => c.path)).toEqual(['/admin/staff/pending/p-2']);
    expect(shown).toEqual([]);
  });

  it.each([
    ['Invite', '/admin/staff/pending/p-1/invite'],
    ['Discard Wanjiru Mwangi', '/admin/staff/pending/p-1'],
  ])('sends "%s" once however fast it is pressed twice', async (name, path) => {
    const staff = fakeStaff({ applicants: APPLICANTS });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await openApplicants();
    const card = await screen.findByRole('group', { name: 'Wanjiru Mwangi' });
    await user.click(within(card).getByRole('textbox', { name: 'Property' }));
    await user.click(await screen.findByRole('option', { name: 'Larkspur Hotel' }));
    pressTwice(within(card).getByRole('button', { name }));
    const changes = () => staff.calls.filter((c) => c.method !== 'GET' && c.path === path);
    await waitFor(() => expect(changes()).toHaveLength(1));
    await settleRequests();
    expect(changes()).toHaveLength(1);
  });

  // The card of an invited applicant stays until the list is read again, and
  // then the next card moves up under the pointer.
  it('keeps "Invite" busy until the list is read again: a press 500 ms later sends nothing', async () => {
    const staff = fakeStaff({ applicants: APPLICANTS });
    const shown = recordNotifications();
    await openApplicants();
    for (const name of ['Wanjiru Mwangi', 'Otieno Mwangi']) {
      await user.click(within(await screen.findByRole('group', { name })).getByRole('textbox', { name: 'Property' }));
      await user.click(await screen.findByRole('option', { name: 'Larkspur Hotel' }));
    }
    const release = holdReads(staff);
    const invites = () => sent(staff, 'POST').map((c) => c.path);
    const underPointer = () => screen.getAllByRole('button', { name: 'Invite' })[0];
    fireEvent.click(underPointer());
    await waitFor(() => expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'Invite sent.' }));
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(underPointer()).toHaveAttribute('data-loading');
    fireEvent.click(underPointer());
    release();
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Wanjiru Mwangi' })).not.toBeInTheDocument());
    expect(within(cardOf('Otieno Mwangi')).getByRole('button', { name: 'Invite' })).not.toHaveAttribute('data-loading');
    await settleRequests();
    expect(invites()).toEqual(['/admin/staff/pending/p-1/invite']);
    expect(staff.applicants.map((a) => a.id)).toEqual(['p-2']);
    expect(shown.filter((n) => n.color === 'red')).toEqual([]);
  });

  it.each([
    ['double-clicked', 'Deactivate Amina Otieno', 'DELETE /admin/staff/a-1'],
    ['double-clicked', 'Reactivate Brian Otieno', 'PATCH /admin/staff/a-2'],
    ['double-clicked', 'Discard Wanjiru Mwangi', 'DELETE /admin/staff/pending/p-1'],
    ['pressed twice in one task', 'Deactivate Amina Otieno', 'DELETE /admin/staff/a-1'],
    ['pressed twice in one task', 'Discard Wanjiru Mwangi', 'DELETE /admin/staff/pending/p-1'],
  ])('asks once and sends once when %s: "%s"', async (how, name, change) => {
    const staff = fakeStaff({ accounts: ACCOUNTS, applicants: APPLICANTS });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    if (name.startsWith('Discard')) await openApplicants();
    else await openStaff();
    const button = await screen.findByRole('button', { name });
    if (how === 'double-clicked') await user.dblClick(button);
    else pressTwice(button);
    const changes = () => staff.calls.filter((c) => c.method !== 'GET').map((c) => `${c.method} ${c.path}`);
    await waitFor(() => expect(changes()).toEqual([change]));
    await settleRequests();
    expect(changes()).toEqual([change]);
    expect(confirm).toHaveBeenCalledTimes(1);
  });

  it('shows the empty texts when there is nothing to list', async () => {
    fakeStaff();
    await openStaff();
    expect(await screen.findByText('No staff accounts yet.')).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: 'Pending applicants' }));
    expect(await screen.findByText('No pending applicants right now.')).toBeInTheDocument();
  });
});
