import { act, screen } from '@testing-library/react';
import { onTestFinished } from 'vitest';
import userEvent from '@testing-library/user-event';
import { delay, http, HttpResponse } from 'msw';
import { useAuthStore } from './useAuthStore';
import { API, server } from '../test/server';
import { renderApp } from '../test/renderApp';
import { makeToken } from '../test/tokens';

// No pause between keystrokes: the machine is often busy with native builds.
const user = userEvent.setup({ delay: null });

const ACCESS = makeToken({ role: 'staff', propertyId: 'd7f2c9a4-8e31-4b7a-9f2e-222222222222' });

// Records the raw path of every invite lookup, before any decoding.
function answerInvite(answer: () => Response) {
  const paths: string[] = [];
  server.use(
    http.get(`${API}/invites/*`, ({ request }) => {
      paths.push(new URL(request.url).pathname);
      return answer();
    }),
  );
  return paths;
}

function answerAccept(answer: () => Response) {
  const sent: unknown[] = [];
  server.use(
    http.post(`${API}/invites/accept`, async ({ request }) => {
      sent.push({ body: await request.json(), authorization: request.headers.get('Authorization') });
      return answer();
    }),
  );
  return sent;
}

const invite = (data: Record<string, unknown>) => () => HttpResponse.json({ success: true, data });

beforeEach(() =>
  useAuthStore.setState({
    accessToken: 'someone-else',
    refreshToken: 'r',
    role: 'admin',
    userPropertyId: null,
    selectedPropertyId: null,
  }),
);

describe('opening the invitation', () => {
  it.each(['/set-password', '/set-password?token=', '/set-password?other=1'])(
    '%s shows the invalid link at once and asks nothing',
    async (path) => {
      const paths = answerInvite(invite({ firstName: 'X', role: 'staff' }));
      renderApp(path);
      expect(await screen.findByRole('heading', { name: 'Invite Link Invalid' })).toBeInTheDocument();
      expect(screen.getByRole('alert')).toHaveTextContent('No invite token was provided in this link.');
      expect(
        screen.getByText(/This link may have expired or already been used\. Ask a superadmin to send a new invite\./),
      ).toBeInTheDocument();
      expect(paths).toEqual([]);
    },
  );

  it('shows the service refusal', async () => {
    answerInvite(() =>
      HttpResponse.json({ success: false, error: { message: 'Invite has expired' } }, { status: 410 }),
    );
    renderApp('/set-password?token=abc');
    expect(await screen.findByRole('heading', { name: 'Invite Link Invalid' })).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent('Invite has expired');
  });

  it.each([
    ['a/b?c', '/api/v1/invites/a%2Fb%3Fc'],
    ['tok en#1&x=2', '/api/v1/invites/tok%20en%231%26x%3D2'],
    ['plain-token_1', '/api/v1/invites/plain-token_1'],
  ])('sends the token %j as one path segment', async (token, path) => {
    const paths = answerInvite(invite({ firstName: 'Amina', role: 'staff' }));
    renderApp(`/set-password?token=${encodeURIComponent(token)}`);
    expect(await screen.findByRole('heading', { name: 'Set Your Password' })).toBeInTheDocument();
    expect(paths.at(-1)).toBe(path);
    expect(new Set(paths)).toEqual(new Set([path]));
  });

  it.each([
    [
      { firstName: 'Amina', role: 'admin', propertyName: 'Larkspur Hotel' },
      "Hi Amina, you've been added as an admin for Larkspur Hotel. Set a password to activate your account.",
    ],
    [
      { firstName: 'Otieno', role: 'staff' },
      "Hi Otieno, you've been added as a staff member. Set a password to activate your account.",
    ],
    [
      { firstName: 'Wanjiru', role: 'staff', propertyName: '' },
      "Hi Wanjiru, you've been added as a staff member. Set a password to activate your account.",
    ],
  ])('greets %j', async (data, text) => {
    answerInvite(invite(data));
    renderApp('/set-password?token=t1');
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('shows a loader until the invitation arrives', async () => {
    server.use(
      http.get(`${API}/invites/slow`, async () => {
        await delay(300);
        return HttpResponse.json({ success: true, data: { firstName: 'Amina', role: 'staff' } });
      }),
    );
    const { container } = renderApp('/set-password?token=slow');
    expect(container.querySelector('.mantine-Loader-root')).toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Set Your Password' })).toBeInTheDocument();
    expect(container.querySelector('.mantine-Loader-root')).not.toBeInTheDocument();
  });

  it('loads again when the token in the address changes, keeping only the answer for the current token', async () => {
    let answerFirst = () => {};
    const firstHeld = new Promise<void>((resolve) => (answerFirst = resolve));
    server.use(
      http.get(`${API}/invites/:token`, async ({ params }) => {
        if (params.token === 'first') await firstHeld;
        const firstName = params.token === 'first' ? 'First' : 'Second';
        return HttpResponse.json({ success: true, data: { firstName, role: 'staff' } });
      }),
    );
    const firstAnswered = new Promise<void>((resolve) =>
      server.events.on('response:mocked', ({ request }) => {
        if (new URL(request.url).pathname.endsWith('/invites/first')) resolve();
      }),
    );
    onTestFinished(() => server.events.removeAllListeners());
    const { router } = renderApp('/set-password?token=first');
    await act(() => router.navigate('/set-password?token=second'));
    expect(await screen.findByText(/^Hi Second,/)).toBeInTheDocument();
    // The first token's answer arrives late, once the second one is shown.
    answerFirst();
    await firstAnswered;
    await act(async () => {
      for (let n = 0; n < 20; n += 1) await new Promise<void>((resolve) => setImmediate(resolve));
    });
    expect(screen.queryByText(/^Hi First,/)).not.toBeInTheDocument();
    expect(screen.getByText(/^Hi Second,/)).toBeInTheDocument();
  });
});

describe('setting the password', () => {
  async function openForm() {
    answerInvite(invite({ firstName: 'Amina', role: 'staff' }));
    const view = renderApp('/set-password?token=t%2F1');
    await screen.findByRole('heading', { name: 'Set Your Password' });
    return view;
  }

  it('refuses differing passwords and sends nothing', async () => {
    const sent = answerAccept(() => HttpResponse.json({ success: true, data: {} }));
    await openForm();
    await user.type(screen.getByLabelText('New password'), 'first-one');
    await user.type(screen.getByLabelText('Confirm password'), 'second-one');
    await user.click(screen.getByRole('button', { name: 'Set Password & Log In' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Passwords do not match.');
    expect(screen.getByLabelText('New password')).toHaveValue('first-one');
    expect(sent).toEqual([]);
  });

  it('accepts the invitation, signs in and replaces the entry with the dashboard', async () => {
    const sent = answerAccept(() =>
      HttpResponse.json({ success: true, data: { accessToken: ACCESS, refreshToken: 'r-new' } }),
    );
    const { visits, historyLengthAtStart } = await openForm();
    await user.type(screen.getByLabelText('New password'), 'correct horse');
    await user.type(screen.getByLabelText('Confirm password'), 'correct horse');
    await user.click(screen.getByRole('button', { name: 'Set Password & Log In' }));

    expect(await screen.findByText('Signed in as staff.')).toBeInTheDocument();
    expect(sent).toEqual([
      { body: { token: 't/1', password: 'correct horse', confirmPassword: 'correct horse' }, authorization: null },
    ]);
    expect(useAuthStore.getState()).toMatchObject({ accessToken: ACCESS, refreshToken: 'r-new', role: 'staff' });
    expect(visits.at(-1)).toEqual({ path: '/dashboard', action: 'REPLACE' });
    expect(window.history.length).toBe(historyLengthAtStart);
  });

  it('shows the service refusal and keeps the form', async () => {
    answerAccept(() =>
      HttpResponse.json(
        { success: false, error: { message: 'Password must be at least 8 characters' } },
        { status: 400 },
      ),
    );
    await openForm();
    await user.click(screen.getByRole('button', { name: 'Set Password & Log In' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Password must be at least 8 characters');
    expect(screen.getByRole('heading', { name: 'Set Your Password' })).toBeInTheDocument();
    expect(window.location.pathname).toBe('/set-password');
  });

  it('submits nothing on Enter in a field', async () => {
    const sent = answerAccept(() => HttpResponse.json({ success: true, data: {} }));
    await openForm();
    await user.type(screen.getByLabelText('New password'), 'abcdefgh{Enter}');
    await user.type(screen.getByLabelText('Confirm password'), 'abcdefgh{Enter}');
    expect(sent).toEqual([]);
  });
});
