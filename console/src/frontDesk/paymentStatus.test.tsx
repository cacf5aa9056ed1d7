import type { ReactNode } from 'react';
import { notifyManager, QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import { http } from 'msw';
import { useBooking, useBookings } from '../bookings/hooks';
import { booking, fakeFrontDesk } from '../test/frontDesk';
import { signInAs, WILLOWMERE } from '../test/inventory';
import { API, server } from '../test/server';
import { refusal } from '../test/serviceLog';
import type { PaymentStatusRecord } from '../payments/api';
import { useBookingPayments, usePaymentStatus, useRegisterC2bUrls, useStkPush } from '../payments/hooks';
import { promptStage } from '../payments/usePaymentPrompt';

const CODE = 'BK-7Q2M';

// The console's own cache settings: one retry, at the library's default delay (1 s).
function withAppCache() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: 1, refetchOnWindowFocus: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { client, wrapper };
}

// Only the clocks are fake; the fake service answers through promises and
// real immediates, which `settle` lets run without moving the clock. The cache
// tells its observers on a zero timeout, which a fake clock standing still
// would hold back, so it tells them on an immediate here.
const T0 = new Date('2025-03-05T09:00:00Z').getTime();
// The cache re-renders only for the fields a render read, so the hooks under
// test are read inside the render.
const seen = ({ data, error }: { data?: PaymentStatusRecord; error: Error | null }) => ({ data, error });

const settle = async () => {
  for (let i = 0; i < 30; i += 1) {
    await act(() => new Promise<void>((resolve) => setImmediate(resolve)));
  }
};
const advance = async (ms: number) => {
  await act(() => vi.advanceTimersByTimeAsync(ms));
  await settle();
};

function follow(statuses: PaymentStatusRecord[]) {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'], now: T0 });
  signInAs('admin');
  const desk = fakeFrontDesk({
    bookings: [booking({ id: 'b1', bookingCode: CODE })],
    statuses: { [CODE]: statuses },
  });
  const times: number[] = [];
  server.events.on('request:start', ({ request }) => {
    if (request.url.endsWith('/status')) times.push(Date.now() - T0);
  });
  const refetched = () =>
    desk.calls.filter((call) => call.method === 'GET' && call.path.startsWith('/admin/bookings')).length;
  const paymentsRead = () =>
    desk.calls.filter((call) => call.method === 'GET' && call.path === '/admin/payments').length;
  return { desk, times, refetched, paymentsRead };
}

/** Hides or shows the page, as the webview does when its window is minimised and restored. */
function setPageShown(shown: boolean) {
  if (shown) delete (document as { visibilityState?: string }).visibilityState;
  else Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  document.dispatchEvent(new Event('visibilitychange', { bubbles: true }));
}

beforeEach(() => notifyManager.setScheduler((callback) => setImmediate(callback)));
afterEach(() => {
  setPageShown(true);
  notifyManager.setScheduler((callback) => setTimeout(callback, 0));
  server.events.removeAllListeners();
  vi.useRealTimers();
});

it('reads at once, then 3000 ms after each answer, and stops at "completed", refreshing the lists, the open booking and its payments', async () => {
  const { desk, times, refetched, paymentsRead } = follow([
    { status: 'initiated' },
    { status: 'pending' },
    { status: 'completed', mpesaReceiptNumber: 'QX12' },
  ]);
  const { wrapper } = withAppCache();
  const { result } = renderHook(
    () => ({
      status: seen(usePaymentStatus(CODE, true)),
      one: useBooking('b1').data,
      list: useBookings({ page: 1 }).data,
      payments: useBookingPayments('b1').data,
    }),
    { wrapper },
  );
  await settle();
  expect(times).toEqual([0]);
  expect(refetched()).toBe(2);
  expect(paymentsRead()).toBe(1);
  await advance(2999);
  expect(times).toEqual([0]);
  await advance(1);
  expect(times).toEqual([0, 3000]);
  await advance(3000);
  expect(times).toEqual([0, 3000, 6000]);
  expect(result.current.status.data).toEqual({ status: 'completed', mpesaReceiptNumber: 'QX12' });
  expect(refetched()).toBe(4);
  expect(paymentsRead()).toBe(2);
  await advance(30000);
  expect(times).toEqual([0, 3000, 6000]);
  // Public calls: no token, although someone is signed in.
  expect(desk.publicAuth).toEqual([null, null, null]);
});

it("keeps a prompt that M-Pesa is still processing waiting past the service's 120 s, reading every 3000 ms", async () => {
  // The service keeps such a prompt "pending" until M-Pesa decides or it gives up.
  const { times, refetched } = follow([{ status: 'pending' }]);
  const { wrapper } = withAppCache();
  const { result } = renderHook(() => seen(usePaymentStatus(CODE, true)), { wrapper });
  await settle();
  for (let waited = 0; waited < 150000; waited += 3000) await advance(3000);
  expect(times).toHaveLength(51);
  expect(times.at(-1)).toBe(150000);
  expect(promptStage(true, result.current.data?.status)).toBe('waiting');
  expect(refetched()).toBe(0);
});

it('reads nothing while the page is hidden, and goes on once it shows again', async () => {
  const { times } = follow([{ status: 'pending' }, { status: 'pending' }, { status: 'pending' }]);
  const { wrapper } = withAppCache();
  renderHook(() => seen(usePaymentStatus(CODE, true)), { wrapper });
  await settle();
  await advance(3000);
  expect(times).toEqual([0, 3000]);
  setPageShown(false);
  expect(document.visibilityState).toBe('hidden');
  await advance(10000);
  expect(times).toEqual([0, 3000]);
  setPageShown(true);
  await advance(3000);
  expect(times).toEqual([0, 3000, 15000]);
});

it.each(['failed', 'reversed'] as const)('stops at "%s" without refreshing any booking', async (status) => {
  const { times, refetched } = follow([{ status: 'pending' }, { status }]);
  const { wrapper } = withAppCache();
  renderHook(() => ({ status: seen(usePaymentStatus(CODE, true)), one: useBooking('b1').data }), { wrapper });
  await settle();
  await advance(3000);
  await advance(30000);
  expect(times).toEqual([0, 3000]);
  expect(refetched()).toBe(1);
});

it('keeps reading while the reads fail: the one retry after 1 s, then 3000 ms after the failure stands', async () => {
  const { times } = follow([]);
  server.use(http.get(`${API}/payments/:code/status`, () => refusal('Unauthorized', 401)));
  const { wrapper } = withAppCache();
  const { result } = renderHook(() => seen(usePaymentStatus(CODE, true)), { wrapper });
  await settle();
  for (let ms = 0; ms < 9000; ms += 500) await advance(500);
  expect(times).toEqual([0, 1000, 4000, 5000, 8000, 9000]);
  expect(result.current.error?.message).toBe('Unauthorized');
});

it('reads nothing while the prompt is not sent or there is no code', async () => {
  const { times } = follow([{ status: 'pending' }]);
  const { wrapper } = withAppCache();
  const { rerender } = renderHook(
    ({ code, sent }: { code: string | null; sent: boolean }) => usePaymentStatus(code, sent),
    {
      wrapper,
      initialProps: { code: CODE as string | null, sent: false },
    },
  );
  await advance(10000);
  rerender({ code: null, sent: true });
  await advance(10000);
  expect(times).toEqual([]);
});

it('switched on again, shows the last "failed" answer until the new read returns, then polls again', async () => {
  const { times } = follow([{ status: 'failed' }, { status: 'pending' }]);
  const { wrapper } = withAppCache();
  const { result, rerender } = renderHook(({ sent }: { sent: boolean }) => seen(usePaymentStatus(CODE, sent)), {
    wrapper,
    initialProps: { sent: true },
  });
  await settle();
  expect(result.current.data?.status).toBe('failed');
  rerender({ sent: false });
  await advance(5000);
  expect(times).toEqual([0]);
  rerender({ sent: true });
  expect(result.current.data?.status).toBe('failed');
  await settle();
  expect(result.current.data?.status).toBe('pending');
  await advance(3000);
  expect(times).toEqual([0, 5000, 8000]);
});

it('sends the prompt without a token and the callback registration without a property', async () => {
  signInAs('superadmin', WILLOWMERE);
  const desk = fakeFrontDesk();
  server.use(
    http.post(
      `${API}/admin/mpesa/register-c2b-urls`,
      () => new Response(JSON.stringify({ success: true, data: null })),
    ),
  );
  const log: string[] = [];
  server.events.on('request:start', ({ request }) =>
    log.push(`${request.method} ${request.url} ${request.headers.get('Authorization')}`),
  );
  const { wrapper } = withAppCache();
  const { result } = renderHook(() => ({ push: useStkPush(), register: useRegisterC2bUrls() }), { wrapper });
  await act(() =>
    result.current.push.mutateAsync({ bookingCode: CODE, phoneNumber: ' 0712 345 678', amountType: 'balance' }),
  );
  await act(() => result.current.register.mutateAsync('https://hooks.example.com'));
  expect(desk.calls[0]).toEqual({
    method: 'POST',
    path: '/payments/mpesa/stkpush',
    search: '',
    body: { bookingCode: CODE, phoneNumber: ' 0712 345 678', amountType: 'balance' },
  });
  expect(log).toEqual([
    `POST ${API}/payments/mpesa/stkpush null`,
    `POST ${API}/admin/mpesa/register-c2b-urls Bearer token`,
  ]);
});
