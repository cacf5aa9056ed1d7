import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { fakeInventory, room, roomType, signInAs, WILLOWMERE } from '../test/inventory';
import { fakePricing } from '../test/pricing';
import { newLog } from '../test/serviceLog';
import { useCancellationPolicies, useRatePlans } from '../pricing/hooks';
import { useRoomType, useRoomTypes } from '../roomTypes/hooks';
import { useInvalidateRooms, useRooms } from './hooks';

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

function fakeAll() {
  const log = newLog();
  fakeInventory(
    {
      rooms: [room({ id: 'r1', roomNumber: '1', roomTypeId: 't1' })],
      roomTypes: [roomType({ id: 't1', name: 'One' })],
    },
    log,
  );
  fakePricing({}, log);
  return log;
}

it.each([
  [
    'rooms without filters, as an admin',
    'admin' as const,
    () => useRooms(),
    ['rooms', undefined, undefined, undefined],
  ],
  ['rooms with a type only', 'superadmin' as const, () => useRooms('t1'), ['rooms', WILLOWMERE, 't1', undefined]],
  [
    'rooms with both filters',
    'superadmin' as const,
    () => useRooms('t1', 'maintenance'),
    ['rooms', WILLOWMERE, 't1', 'maintenance'],
  ],
  ['the room-type list', 'superadmin' as const, () => useRoomTypes(), ['roomTypes', WILLOWMERE]],
  ['one room type', 'superadmin' as const, () => useRoomType('t1'), ['roomType', WILLOWMERE, 't1']],
  ['the rate plans', 'admin' as const, () => useRatePlans(), ['ratePlans', undefined]],
  ['the policies', 'superadmin' as const, () => useCancellationPolicies(), ['policies', WILLOWMERE]],
])('keys %s by its exact elements', async (_name, role, hook, key) => {
  signInAs(role, WILLOWMERE);
  fakeAll();
  const { wrapper, keys } = withCache();
  const { result } = renderHook(hook as () => { isSuccess: boolean }, { wrapper });
  await waitFor(() => expect(result.current.isSuccess).toBe(true));
  expect(keys()).toEqual([key]);
  expect(keys()[0]).toHaveLength(key.length);
});

it('asks nothing for one room type until its id is set', async () => {
  signInAs('admin');
  const log = fakeAll();
  const { wrapper } = withCache();
  const { result, rerender } = renderHook(({ id }: { id: string | null }) => useRoomType(id), {
    wrapper,
    initialProps: { id: null as string | null },
  });
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(result.current.fetchStatus).toBe('idle');
  expect(log.calls).toEqual([]);
  rerender({ id: 't1' });
  await waitFor(() => expect(result.current.data?.name).toBe('One'));
  expect(log.calls).toEqual([{ method: 'GET', path: '/admin/room-types/t1', search: '' }]);
});

it('refreshes every rooms list by the first element, whatever its filters', async () => {
  signInAs('admin');
  const log = fakeAll();
  const { wrapper } = withCache();
  const { result } = renderHook(() => ({ all: useRooms(), typed: useRooms('t1'), invalidate: useInvalidateRooms() }), {
    wrapper,
  });
  await waitFor(() => expect(result.current.all.isSuccess && result.current.typed.isSuccess).toBe(true));
  log.calls.length = 0;
  await act(() => result.current.invalidate());
  expect(log.calls.map((call) => call.search).sort()).toEqual(['', '?roomTypeId=t1']);
});
