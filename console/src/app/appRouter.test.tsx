import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Outlet } from 'react-router';
import { useAuthStore } from '../auth/useAuthStore';
import { renderApp } from '../test/renderApp';
import { signedInPaths } from './appRouter';
import { makeToken } from '../test/tokens';
import { RouteErrorView } from './RouteErrorView';

// Every signed-in page can be made to throw while rendering, to show that the
// real route table catches it with the error view.
const pageThatThrows = vi.hoisted(() => {
  const broken = { page: '' };
  const breakable = (name: string) => async (importOriginal: () => Promise<Record<string, unknown>>) => {
    const real = await importOriginal();
    const { createElement } = await import('react');
    const Real = real[name] as () => React.JSX.Element;
    return {
      ...real,
      [name]: function Page() {
        if (broken.page === name) throw new Error(`${name} could not be drawn`);
        return createElement(Real);
      },
    };
  };
  return { broken, breakable };
});
vi.mock('../dashboard/DashboardPage', pageThatThrows.breakable('DashboardPage'));
vi.mock('../frontDesk/BookingsPage', pageThatThrows.breakable('BookingsPage'));
vi.mock('../inHouse/InHouseGuestsPage', pageThatThrows.breakable('InHouseGuestsPage'));
vi.mock('../roomTypes/RoomTypesPage', pageThatThrows.breakable('RoomTypesPage'));
vi.mock('../pricing/PricingPage', pageThatThrows.breakable('PricingPage'));
vi.mock('../rooms/RoomsPage', pageThatThrows.breakable('RoomsPage'));
vi.mock('../content/ContentPage', pageThatThrows.breakable('ContentPage'));
vi.mock('../staff/StaffPage', pageThatThrows.breakable('StaffPage'));
vi.mock('../reports/ReportsPage', pageThatThrows.breakable('ReportsPage'));
vi.mock('../settings/PropertySettingsPage', pageThatThrows.breakable('PropertySettingsPage'));
vi.mock('../menu/MenuPage', pageThatThrows.breakable('MenuPage'));
vi.mock('../payments/PaymentsPage', pageThatThrows.breakable('PaymentsPage'));

// No pause between keystrokes: the machine is often busy with native builds.
const user = userEvent.setup({ delay: null });

function signIn(role: string) {
  useAuthStore.getState().setTokens(makeToken({ role, propertyId: 'b3ac1eab-5b2d-4e2a-9c1a-111111111111' }), 'r');
}

beforeEach(() => {
  useAuthStore.getState().logout();
  pageThatThrows.broken.page = '';
});

describe('without a stored access token', () => {
  it('goes from "/" through "/dashboard" to "/login", replacing each history entry', async () => {
    const { visits, loading, historyLengthAtStart } = renderApp('/');
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeInTheDocument();
    expect(window.location.pathname).toBe('/login');
    expect(loading).toEqual(['/dashboard']);
    expect(visits).toEqual([{ path: '/login', action: 'REPLACE' }]);
    expect(window.history.length).toBe(historyLengthAtStart);
  });

  it.each(['/bookings', '/settings', '/staff'])('sends a reload at %s to the sign-in page', async (path) => {
    renderApp(path);
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeInTheDocument();
    expect(window.location.pathname).toBe('/login');
  });

  it('opens the invitation page without a token', async () => {
    renderApp('/set-password');
    expect(await screen.findByRole('heading', { name: 'Invite Link Invalid' })).toBeInTheDocument();
  });
});

describe('with a stored access token', () => {
  it('shows the dashboard directly, expired or not', async () => {
    useAuthStore.setState({ accessToken: makeToken({ role: 'staff', exp: 1 }), role: 'staff' });
    renderApp('/');
    expect(await screen.findByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.getByText('Signed in as staff.')).toBeInTheDocument();
    expect(window.location.pathname).toBe('/dashboard');
  });

  it.each([
    ['/dashboard', 'Dashboard', 'Overview'],
    ['/bookings', 'Bookings', 'Reservations'],
    ['/in-house', 'In-House Guests', null],
    ['/room-types', 'Room Types', null],
    ['/pricing', 'Pricing', 'Rates & policies'],
    ['/rooms', 'Physical rooms', 'Inventory'],
    ['/content', 'Content', null],
    ['/reports', 'Reports', 'Analytics'],
    ['/menu', 'Restaurant Menu', null],
    ['/payments', 'Payments', null],
  ])('renders %s under the layout with its header', async (path, title, eyebrow) => {
    signIn('admin');
    renderApp(path);
    expect(await screen.findByRole('heading', { level: 2, name: title })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Log Out' })).toBeInTheDocument();
    if (eyebrow) expect(screen.getByText(eyebrow)).toBeInTheDocument();
  });
});

describe('RouteErrorView', () => {
  function Throws({ error }: { error: unknown }): never {
    throw error;
  }

  // Rendering throws the error as it is; a loader's thrown Response becomes
  // the router's error response.
  const routesThrowing = (error: unknown, from: 'render' | 'loader' = 'render') => [
    {
      path: '/',
      element: <Outlet />,
      children: [
        {
          path: 'page',
          element: <Throws error={error} />,
          loader:
            from === 'loader'
              ? () => {
                  throw error;
                }
              : undefined,
          errorElement: <RouteErrorView />,
          HydrateFallback: () => null,
        },
      ],
    },
  ];

  it.each([
    ['an error object', new Error('Cannot read rooms'), 'render', 'Cannot read rooms'],
    ['a routing error response', new Response(null, { status: 404, statusText: 'Not Found' }), 'loader', 'Not Found'],
    [
      'an error response without status text',
      new Response(null, { status: 500 }),
      'loader',
      'Something went wrong loading this page.',
    ],
    ['anything else', 'just a string', 'render', 'Something went wrong loading this page.'],
  ] as const)('explains %s', async (_name, error, from, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/page', routesThrowing(error, from));
    expect(await screen.findByRole('heading', { level: 3, name: 'This page hit a snag' })).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(`Error${text}`);
  });

  it('reloads the page at the same address', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const go = vi.spyOn(window.history, 'go').mockImplementation(() => {});
    renderApp('/page', routesThrowing(new Error('boom')));
    await user.click(await screen.findByRole('button', { name: 'Reload this page' }));
    expect(go).toHaveBeenCalledWith(0);
    expect(window.location.pathname).toBe('/page');
  });
});

describe('a signed-in page that throws', () => {
  const PAGES: Array<[string, string]> = [
    ['/dashboard', 'DashboardPage'],
    ['/bookings', 'BookingsPage'],
    ['/in-house', 'InHouseGuestsPage'],
    ['/room-types', 'RoomTypesPage'],
    ['/pricing', 'PricingPage'],
    ['/rooms', 'RoomsPage'],
    ['/content', 'ContentPage'],
    ['/staff', 'StaffPage'],
    ['/reports', 'ReportsPage'],
    ['/settings', 'PropertySettingsPage'],
    ['/menu', 'MenuPage'],
    ['/payments', 'PaymentsPage'],
  ];

  it('covers every signed-in route', () => {
    expect(PAGES.map(([path]) => path).sort()).toEqual(signedInPaths.map((path) => `/${path}`).sort());
  });

  it.each(PAGES)('%s shows the error view inside the layout, whose navigation still works', async (path, page) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    signIn('superadmin');
    pageThatThrows.broken.page = page;
    renderApp(path);
    expect(await screen.findByRole('heading', { level: 3, name: 'This page hit a snag' })).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(`${page} could not be drawn`);
    const elsewhere = path === '/dashboard' ? ['Bookings', 'Bookings'] : ['Dashboard', 'Dashboard'];
    await user.click(screen.getByRole('link', { name: elsewhere[0] }));
    expect(await screen.findByRole('heading', { level: 2, name: elsewhere[1] })).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'This page hit a snag' })).not.toBeInTheDocument();
  });
});
