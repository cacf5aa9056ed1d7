import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import {
  useAssignRoom,
  useBooking,
  useBookings,
  useCreateManualBooking,
  useOverdueArrivals,
  useUpdateBookingStatus,
} from '../bookings/hooks';
import {
  useAssignUnmatchedPayment,
  useBookingPayments,
  useCreateRefund,
  usePendingManualPayments,
  useRecordPayment,
  useUnmatchedPayments,
  useUpdateRefundStatus,
  useVerifyManualPayment,
} from '../payments/hooks';
import { usePendingApplicants } from '../staff/hooks';
import { booking, fakeFrontDesk, payment } from '../test/frontDesk';
import { holdReads } from '../test/serviceLog';
import { LARKSPUR, signInAs, WILLOWMERE } from '../test/inventory';

function withCache() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const keys = () =>
    client
      .getQueryCache()
      .getAll()
      .map((query) => query.queryKey);
  return { client, wrapper, keys };
}

const B1 = booking({ id: 'b1' });
const DESKS = {
  [LARKSPUR]: { bookings: [B1], payments: { b1: [payment({ id: 'p1' })] } },
  [WILLOWMERE]: { bookings: [booking({ id: 'w1' })], payments: { w1: [] } },
};
const start = (home: keyof typeof DESKS = LARKSPUR) => ({ ...DESKS[home], elsewhere: DESKS });

afterEach(() => vi.useRealTimers());

describe('keys and requests', () => {
  it.each([
    [
      'the booking list',
      () => useBookings({ page: 2, status: 'confirmed' }),
      ['bookings', WILLOWMERE, { page: 2, status: 'confirmed' }],
      '/admin/bookings',
      `?page=2&status=confirmed&propertyId=${WILLOWMERE}`,
    ],
    [
      'one booking',
      () => useBooking('w1'),
      ['booking', WILLOWMERE, 'w1'],
      '/admin/bookings/w1',
      `?propertyId=${WILLOWMERE}`,
    ],
    [
      'its payments',
      () => useBookingPayments('w1'),
      ['payments', WILLOWMERE, 'w1'],
      '/admin/payments',
      `?bookingId=w1&propertyId=${WILLOWMERE}`,
    ],
    ['the applicants', () => usePendingApplicants(), ['pendingApplicants'], '/admin/staff/pending', ''],
    [
      'the manual payments',
      () => usePendingManualPayments(),
      ['pendingManualPayments', WILLOWMERE],
      '/admin/payments',
      `?propertyId=${WILLOWMERE}&isManual=true&status=pending`,
    ],
    [
      'the unmatched payments',
      () => useUnmatchedPayments(),
      ['unmatchedPayments', WILLOWMERE],
      '/admin/payments/unmatched',
      `?propertyId=${WILLOWMERE}`,
    ],
  ])('keys %s by its exact elements and asks in order', async (_name, hook, key, path, search) => {
    signInAs('superadmin', WILLOWMERE);
    const desk = fakeFrontDesk(start(WILLOWMERE));
    const { wrapper, keys } = withCache();
    const { result } = renderHook(hook as () => { isSuccess: boolean }, { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(keys()).toEqual([key]);
    expect(desk.calls).toEqual([{ method: 'GET', path, search }]);
  });

  it.each([
    ['staff', ''],
    ['superadmin', `&propertyId=${WILLOWMERE}`],
  ] as const)('sends the set members in the caller order and drops unset ones, as %s', async (role, scope) => {
    signInAs(role, WILLOWMERE);
    const desk = fakeFrontDesk(start());
    const { wrapper } = withCache();
    const { result } = renderHook(
      () => useBookings({ status: 'checked_in', search: undefined, roomNumber: '12', pageSize: 100 }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(desk.calls.map((call) => call.search)).toEqual([`?status=checked_in&roomNumber=12&pageSize=100${scope}`]);
  });

  it('shares one key between equal filters written in another order or with unset members', async () => {
    signInAs('admin');
    const desk = fakeFrontDesk(start());
    const { wrapper, keys } = withCache();
    const { result } = renderHook(
      () => [
        useBookings({ status: 'confirmed', page: 1 }),
        useBookings({ page: 1, search: undefined, status: 'confirmed' }),
      ],
      { wrapper },
    );
    await waitFor(() => expect(result.current.every((q) => q.isSuccess)).toBe(true));
    expect(keys()).toHaveLength(1);
    expect(desk.calls).toHaveLength(1);
  });

  it.each([null, ''])('asks nothing for a booking or its payments while the id is %j', async (id) => {
    signInAs('admin');
    const desk = fakeFrontDesk(start());
    const { client, wrapper } = withCache();
    const { result } = renderHook(() => [useBooking(id), useBookingPayments(id)], { wrapper });
    // Refetching waits for every query that may fetch; a disabled one may not.
    await act(() => client.refetchQueries());
    expect(result.current.map((q) => q.fetchStatus)).toEqual(['idle', 'idle']);
    expect(desk.calls).toEqual([]);
  });

  it('asks for the overdue arrivals up to yesterday by UTC date, and again under a new key once midnight UTC passes', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2025-03-05T23:59:00Z') });
    signInAs('admin');
    const desk = fakeFrontDesk(start());
    const { wrapper, keys } = withCache();
    const { result, rerender } = renderHook(() => useOverdueArrivals(), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    vi.setSystemTime(new Date('2025-03-06T00:01:00Z'));
    rerender();
    await waitFor(() => expect(desk.calls).toHaveLength(2));
    expect(desk.calls.map((call) => call.search)).toEqual([
      '?status=confirmed&to=2025-03-04&pageSize=50',
      '?status=confirmed&to=2025-03-05&pageSize=50',
    ]);
    expect(keys()).toEqual([
      ['overdueArrivals', undefined, '2025-03-04'],
      ['overdueArrivals', undefined, '2025-03-05'],
    ]);
  });
});

describe('what each change refreshes, and whether it waits', () => {
  // Every read a change might refresh, on screen at once.
  function useScreen() {
    return [
      useBookings({ page: 1 }),
      useBooking('b1'),
      useBookingPayments('b1'),
      useOverdueArrivals(),
      usePendingManualPayments(),
      useUnmatchedPayments(),
      usePendingApplicants(),
    ];
  }

  const READS: Record<string, string> = {
    '/admin/bookings?page=1': 'bookings',
    '/admin/bookings/b1': 'booking',
    '/admin/payments?bookingId=b1': 'payments',
    '/admin/payments?isManual=true&status=pending': 'pendingManualPayments',
    '/admin/payments/unmatched': 'unmatchedPayments',
    '/admin/staff/pending': 'pendingApplicants',
  };

  it.each([
    [
      'a status change',
      () => useUpdateBookingStatus(),
      { id: 'b1', status: 'checked_in' },
      ['booking', 'bookings'],
      false,
    ],
    ['a room assignment', () => useAssignRoom(), { bookingId: 'b1', roomId: 'room-12' }, ['booking'], true],
    [
      'a walk-in booking',
      () => useCreateManualBooking(),
      {
        roomTypeId: 't',
        checkInDate: '2025-03-05',
        checkOutDate: '2025-03-06',
        guestFirstName: 'A',
        guestLastName: 'B',
        guestEmail: 'e',
        guestPhone: 'p',
        paymentCollected: 'none',
      },
      ['bookings'],
      true,
    ],
    ['a refund', () => useCreateRefund(), { paymentId: 'p1', amount: 10, reason: 'r' }, [], false],
    [
      'a refund settled',
      () => useUpdateRefundStatus(),
      { refundId: 'refund-1', status: 'completed' },
      ['booking', 'payments'],
      true,
    ],
    [
      'cash recorded',
      () => useRecordPayment(),
      { bookingId: 'b1', amount: 100, type: 'balance' },
      ['booking', 'bookings', 'payments'],
      false,
    ],
    [
      'a manual verification',
      () => useVerifyManualPayment(),
      { paymentId: 'm1', action: 'confirm' },
      ['bookings', 'pendingManualPayments'],
      false,
    ],
    [
      'a link of an unmatched payment',
      () => useAssignUnmatchedPayment(),
      { paymentId: 'u1', bookingId: 'b1' },
      ['bookings', 'unmatchedPayments'],
      false,
    ],
  ])(
    '%s refreshes only what it touches, waiting or not as it should',
    async (_name, useChange, variables, refreshed, waits) => {
      signInAs('admin');
      const desk = fakeFrontDesk(start());
      const { wrapper } = withCache();
      const { result } = renderHook(() => ({ reads: useScreen(), change: useChange() }), { wrapper });
      await waitFor(() => expect(result.current.reads.every((q) => q.isSuccess)).toBe(true));
      desk.calls.length = 0;
      desk.events.length = 0;
      // The lists it refreshes are asked for but not answered until released:
      // a change that waits cannot end before then, one that does not ends anyway.
      const release = holdReads(desk);
      const change = (result.current.change.mutateAsync as (v: unknown) => Promise<unknown>)(variables).then(() => {
        desk.events.push('resolved');
      });
      await waitFor(() => expect(desk.calls.filter((call) => call.method === 'GET')).toHaveLength(refreshed.length));
      if (!waits) await waitFor(() => expect(desk.events).toContain('resolved'));
      expect(desk.events.includes('resolved')).toBe(!waits);
      release();
      await act(() => change);
      await waitFor(() =>
        expect(desk.events.filter((event) => event.startsWith('answered'))).toHaveLength(refreshed.length),
      );
      const reads = desk.calls
        .filter((call) => call.method === 'GET')
        .map((call) => READS[call.path + call.search] ?? `${call.path}${call.search}`);
      // The dashboard's overdue arrivals are never among them.
      expect(reads.sort()).toEqual(refreshed);
      const resolvedAt = desk.events.indexOf('resolved');
      const answered = desk.events.filter(
        (event, index) => event.startsWith('answered') && (waits ? index < resolvedAt : index > resolvedAt),
      );
      expect(answered).toHaveLength(refreshed.length);
    },
  );

  it('sends nothing more and refreshes nothing when the change fails', async () => {
    signInAs('admin');
    const desk = fakeFrontDesk({ bookings: [] });
    const { client, wrapper } = withCache();
    const { result } = renderHook(() => ({ reads: useBookings({ page: 1 }), change: useUpdateBookingStatus() }), {
      wrapper,
    });
    await waitFor(() => expect(result.current.reads.isSuccess).toBe(true));
    desk.calls.length = 0;
    await act(() =>
      expect(result.current.change.mutateAsync({ id: 'gone', status: 'cancelled' })).rejects.toThrow('Not found'),
    );
    // The change settles before its promise rejects, so a refresh it asked
    // for would already be marked or under way.
    expect(client.isFetching()).toBe(0);
    expect(
      client
        .getQueryCache()
        .getAll()
        .map((query) => query.state.isInvalidated),
    ).toEqual([false]);
    expect(desk.calls.map((call) => call.method)).toEqual(['PATCH']);
  });
});
