import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Outlet } from 'react-router';
import { useAuthStore } from '../auth/useAuthStore';
import { renderApp } from '../test/renderApp';
import { makeToken } from '../test/tokens';
import { RouteErrorView } from './RouteErrorView';

// No pause between keystrokes: the machine is often busy with native builds.
const user = userEvent.setup({ delay: null });

function signIn(role: string) {
  useAuthStore.getState().setTokens(makeToken({ role, propertyId: 'b3ac1eab-5b2d-4e2a-9c1a-111111111111' }), 'r');
}

beforeEach(() => useAuthStore.getState().logout());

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
    ['/staff', 'Staff accounts', 'Access'],
    ['/reports', 'Reports', 'Analytics'],
    ['/settings', 'Property Settings - Larkspur Hotel', null],
    ['/menu', 'Restaurant Menu', null],
    ['/payments', 'Payments', null],
  ])('renders %s under the layout with its header', async (path, title, eyebrow) => {
    signIn('admin');
    renderApp(path);
    expect(await screen.findByRole('heading', { level: 2, name: title })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Log Out' })).toBeInTheDocument();
    if (eyebrow) expect(screen.getByText(eyebrow)).toBeInTheDocument();
  });

  it.each([
    ['admin', 'Contact details and check-in/out times.'],
    ['superadmin', 'Contact details and check-in/out times.'],
    ['staff', 'View-only - ask an admin to make changes.'],
  ])('tells %s on the settings page what they may do', async (role, subtitle) => {
    signIn(role);
    renderApp('/settings');
    expect(await screen.findByText(subtitle)).toBeInTheDocument();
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

  it('stays inside the layout, whose navigation still works', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    signIn('admin');
    const { router } = renderApp('/dashboard');
    await screen.findByRole('heading', { name: 'Dashboard' });
    // A route error raised by a page is caught by that page's error view.
    await router.navigate('/nowhere-inside');
    expect(window.location.pathname).toBe('/nowhere-inside');
  });
});
