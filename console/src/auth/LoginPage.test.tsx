import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { delay, http, HttpResponse } from 'msw';
import { useAuthStore } from './useAuthStore';
import { API, server } from '../test/server';
import { signOut } from '../test/inventory';
import { renderApp } from '../test/renderApp';
import { makeToken } from '../test/tokens';

// No pause between keystrokes: the machine is often busy with native builds.
const user = userEvent.setup({ delay: null });

const ACCESS = makeToken({ role: 'admin', propertyId: 'b3ac1eab-5b2d-4e2a-9c1a-111111111111' });

function answerLogin(answer: () => Response | Promise<Response>) {
  const sent: Array<{ body: unknown; authorization: string | null }> = [];
  server.use(
    http.post(`${API}/auth/login`, async ({ request }) => {
      sent.push({ body: await request.json(), authorization: request.headers.get('Authorization') });
      return answer();
    }),
  );
  return sent;
}

async function openLogin() {
  const view = renderApp('/login');
  await screen.findByRole('heading', { name: 'Sign in' });
  return view;
}

beforeEach(signOut);

it('signs in, stores the pair and replaces the sign-in entry with the dashboard', async () => {
  const sent = answerLogin(async () => {
    await delay(30);
    return HttpResponse.json({ success: true, data: { accessToken: ACCESS, refreshToken: 'refresh-1' } });
  });
  const { visits, historyLengthAtStart } = await openLogin();

  await user.type(screen.getByLabelText('Email'), 'desk@brimhalegroup.co.ke');
  await user.type(screen.getByLabelText('Password'), 's3cret pass');
  await user.click(screen.getByRole('button', { name: 'Sign in' }));
  expect(screen.getByRole('button', { name: 'Sign in' })).toBeDisabled();

  expect(await screen.findByText('Signed in as admin.')).toBeInTheDocument();
  expect(sent).toEqual([{ body: { email: 'desk@brimhalegroup.co.ke', password: 's3cret pass' }, authorization: null }]);
  expect(useAuthStore.getState()).toMatchObject({ accessToken: ACCESS, refreshToken: 'refresh-1', role: 'admin' });
  expect(visits.at(-1)).toEqual({ path: '/dashboard', action: 'REPLACE' });
  expect(window.history.length).toBe(historyLengthAtStart);
});

it.each([
  [
    'the server message',
    () => HttpResponse.json({ success: false, error: { message: 'Invalid email or password' } }, { status: 401 }),
    'Invalid email or password',
  ],
  [
    'the status when the server gives no message',
    () => new HttpResponse('<h1>oops</h1>', { status: 502 }),
    'Request failed (502)',
  ],
  ['"Login failed." when the service cannot be reached', () => HttpResponse.error(), 'Login failed.'],
])('shows %s', async (_name, answer, text) => {
  answerLogin(answer);
  await openLogin();
  await user.click(screen.getByRole('button', { name: 'Sign in' }));
  expect(await screen.findByRole('alert')).toHaveTextContent(text);
  expect(window.location.pathname).toBe('/login');
  expect(screen.getByRole('button', { name: 'Sign in' })).toBeEnabled();
  expect(useAuthStore.getState().accessToken).toBeNull();
});

it('sends an empty form as typed when Enter is pressed in the e-mail field', async () => {
  const sent = answerLogin(() =>
    HttpResponse.json({ success: false, error: { message: 'Email is required' } }, { status: 400 }),
  );
  await openLogin();
  await user.type(screen.getByLabelText('Email'), '{Enter}');
  expect(await screen.findByRole('alert')).toHaveTextContent('Email is required');
  expect(sent).toEqual([{ body: { email: '', password: '' }, authorization: null }]);
});

it('clears the last error when the next attempt starts', async () => {
  let calls = 0;
  answerLogin(async () => {
    calls += 1;
    if (calls === 1)
      return HttpResponse.json({ success: false, error: { message: 'Invalid email or password' } }, { status: 401 });
    await delay(50);
    return HttpResponse.json({ success: false, error: { message: 'Account disabled' } }, { status: 403 });
  });
  await openLogin();
  await user.type(screen.getByLabelText('Password'), 'x{Enter}');
  expect(await screen.findByRole('alert')).toHaveTextContent('Invalid email or password');
  await user.type(screen.getByLabelText('Password'), '{Enter}');
  expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  expect(await screen.findByRole('alert')).toHaveTextContent('Account disabled');
});
