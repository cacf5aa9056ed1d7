import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AUTH_STORAGE_KEY, useAuthStore } from '../auth/useAuthStore';
import { signOut } from '../test/inventory';
import { renderApp } from '../test/renderApp';
import { makeToken } from '../test/tokens';

// No pause between keystrokes: the machine is often busy with native builds.
const user = userEvent.setup({ delay: null });

const LARKSPUR = 'b3ac1eab-5b2d-4e2a-9c1a-111111111111';
const WILLOWMERE = 'd7f2c9a4-8e31-4b7a-9f2e-222222222222';
const COMMON = [
  'Dashboard',
  'Bookings',
  'In-House Guests',
  'Room Types',
  'Physical Rooms',
  'Pricing',
  'Restaurant Menu',
  'Content',
];

function signIn(claims: Record<string, unknown>, selectedPropertyId: string | null = null) {
  useAuthStore.setState({ selectedPropertyId });
  useAuthStore.getState().setTokens(makeToken(claims), 'refresh');
}

async function openAt(path: string) {
  const view = renderApp(path);
  const nav = await screen.findByRole('navigation', { name: 'Main' });
  return { ...view, nav };
}

// The open option list carries the same label as the input.
const propertySelect = () => screen.getAllByLabelText('Property').find((element) => element.tagName === 'INPUT')!;
const captionLabel = () =>
  within(screen.getByRole('region', { name: 'Property at work' }))
    .getAllByText(/./)
    .at(-1)?.textContent;

beforeEach(signOut);

describe('navigation entries', () => {
  it.each([
    ['staff', COMMON],
    ['admin', [...COMMON, 'Reports', 'Settings']],
    ['superadmin', [...COMMON, 'Payments Page', 'Staff Accounts', 'Reports', 'Settings']],
    [undefined, COMMON],
    ['manager', COMMON],
  ])('role %s sees its entries in order', async (role, labels) => {
    signIn(role ? { role, propertyId: LARKSPUR } : { propertyId: LARKSPUR });
    const { nav } = await openAt('/dashboard');
    expect(
      within(nav)
        .getAllByRole('link')
        .map((link) => link.textContent),
    ).toEqual(labels);
  });

  it.each([
    ['/dashboard', 'Dashboard'],
    ['/room-types', 'Room Types'],
    ['/rooms', 'Physical Rooms'],
    ['/in-house', 'In-House Guests'],
    ['/settings', 'Settings'],
  ])('on %s only %s is active', async (path, label) => {
    signIn({ role: 'superadmin' }, LARKSPUR);
    const { nav } = await openAt(path);
    const active = within(nav)
      .getAllByRole('link')
      .filter((link) => link.getAttribute('aria-current') === 'page');
    expect(active.map((link) => link.textContent)).toEqual([label]);
    expect(active[0]).toHaveAttribute('data-active');
  });

  it('opens an entry as a new history entry', async () => {
    signIn({ role: 'staff', propertyId: LARKSPUR });
    const { nav } = await openAt('/dashboard');
    const before = window.history.length;
    await user.click(within(nav).getByRole('link', { name: 'Physical Rooms' }));
    expect(await screen.findByRole('heading', { name: 'Physical rooms' })).toBeInTheDocument();
    expect(window.location.pathname).toBe('/rooms');
    expect(window.history.length).toBe(before + 1);
  });
});

describe('property control', () => {
  it.each([
    ['admin', LARKSPUR, 'Larkspur Hotel', 'Larkspur Hotel'],
    ['staff', WILLOWMERE, 'Willowmere Resort', 'Willowmere Resort'],
    ['staff', 'aaaaaaaa-0000-0000-0000-000000000000', 'No property', 'No property selected'],
    [undefined, undefined, 'No property', 'No property selected'],
  ])('%s with property %s sees the badge %s', async (role, propertyId, badge, caption) => {
    signIn({ ...(role ? { role } : {}), ...(propertyId ? { propertyId } : {}) });
    await openAt('/dashboard');
    expect(screen.queryByLabelText('Property')).not.toBeInTheDocument();
    expect(within(screen.getByRole('banner')).getByText(badge)).toBeInTheDocument();
    expect(captionLabel()).toBe(caption);
  });

  it('lets a superadmin pick a property, which the caption follows and the store keeps', async () => {
    signIn({ role: 'superadmin' });
    await openAt('/dashboard');
    const select = propertySelect();
    expect(select).toHaveAttribute('placeholder', 'Select property');
    expect(select).toHaveValue('');
    expect(captionLabel()).toBe('No property selected');

    await user.click(select);
    const options = screen.getAllByRole('option');
    expect(options.map((option) => option.textContent)).toEqual(['Larkspur Hotel', 'Willowmere Resort']);
    await user.click(screen.getByRole('option', { name: 'Willowmere Resort' }));

    expect(select).toHaveValue('Willowmere Resort');
    expect(captionLabel()).toBe('Willowmere Resort');
    expect(JSON.parse(window.localStorage.getItem(AUTH_STORAGE_KEY)!).state.selectedPropertyId).toBe(WILLOWMERE);
  });

  it('keeps the selection when the selected property is chosen again', async () => {
    signIn({ role: 'superadmin' }, LARKSPUR);
    await openAt('/dashboard');
    const select = propertySelect();
    expect(select).toHaveValue('Larkspur Hotel');
    await user.click(select);
    await user.click(screen.getByRole('option', { name: 'Larkspur Hotel' }));
    expect(select).toHaveValue('Larkspur Hotel');
    expect(useAuthStore.getState().selectedPropertyId).toBe(LARKSPUR);
  });

  it('shows the caption from the own property when nothing is selected', async () => {
    signIn({ role: 'superadmin', propertyId: WILLOWMERE });
    useAuthStore.setState({ selectedPropertyId: null });
    await openAt('/dashboard');
    expect(captionLabel()).toBe('Willowmere Resort');
  });
});

describe('footer', () => {
  it('shows the fixed status and version', async () => {
    signIn({ role: 'staff', propertyId: LARKSPUR });
    await openAt('/dashboard');
    expect(screen.getByText('System Online')).toBeInTheDocument();
    expect(screen.getByText('v2.0.1')).toBeInTheDocument();
  });

  it('"Log Out" signs out, keeps the selection and replaces the entry with the sign-in page', async () => {
    signIn({ role: 'superadmin' }, WILLOWMERE);
    await openAt('/bookings');
    const before = window.history.length;
    await user.click(screen.getByRole('button', { name: 'Log Out' }));

    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeInTheDocument();
    expect(window.location.pathname).toBe('/login');
    expect(window.history.length).toBe(before);
    expect(JSON.parse(window.localStorage.getItem(AUTH_STORAGE_KEY)!)).toEqual({
      state: {
        accessToken: null,
        refreshToken: null,
        role: null,
        userPropertyId: null,
        selectedPropertyId: WILLOWMERE,
      },
      version: 0,
    });
  });
});
