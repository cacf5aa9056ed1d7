import type { ReactNode } from 'react';
import { QueryClientProvider, focusManager, useMutation, useQuery } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { apiRequest } from '../api/client';
import { API, server } from '../test/server';
import { queryClient } from './queryClient';

const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
);

function countRequests(answer: () => Response) {
  const times: number[] = [];
  server.use(
    http.all(`${API}/admin/rooms`, () => {
      times.push(Date.now());
      return answer();
    }),
  );
  return times;
}

afterEach(() => queryClient.clear());

// The retry waits on a timer; fake timers move the clock, and each step
// lets the page's promises and the fake service's answers run.
async function advance(ms: number) {
  await act(() => vi.advanceTimersByTimeAsync(ms));
  for (let n = 0; n < 10; n += 1) await act(() => new Promise<void>((resolve) => setImmediate(resolve)));
}

/** Moves the clock 10 ms at a time, letting the page and the fake service work, until `done` holds. */
async function until(done: () => boolean) {
  for (let n = 0; n < 500 && !done(); n += 1) await advance(10);
  expect(done()).toBe(true);
}

describe('on a fake clock', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] }));
  afterEach(() => vi.useRealTimers());

  it('tries a failed read once more, a second later, then reports it failed', async () => {
    const times = countRequests(() =>
      HttpResponse.json({ success: false, error: { message: 'Service down' } }, { status: 503 }),
    );
    const { result } = renderHook(
      () => useQuery({ queryKey: ['rooms', 'fails'], queryFn: () => apiRequest('/admin/rooms') }),
      { wrapper },
    );
    await until(() => times.length === 2);
    // Times on the fake clock, so they hold however busy the machine is.
    expect(times[1] - times[0]).toBeGreaterThanOrEqual(1000);
    expect(times[1] - times[0]).toBeLessThan(1100);
    await until(() => result.current.isError);
    expect(result.current.error?.message).toBe('Service down');
    await advance(60_000);
    expect(times).toHaveLength(2);
  });

  it('never tries a failed change again', async () => {
    const times = countRequests(() =>
      HttpResponse.json({ success: false, error: { message: 'Room taken' } }, { status: 409 }),
    );
    const { result } = renderHook(
      () => useMutation({ mutationFn: () => apiRequest('/admin/rooms', { method: 'POST', body: {} }) }),
      { wrapper },
    );
    await act(async () => {
      await result.current.mutateAsync().catch(() => {});
    });
    await until(() => result.current.isError);
    await advance(60_000);
    expect(times).toHaveLength(1);
  });
});

it('reloads nothing when the window regains focus', async () => {
  const times = countRequests(() => HttpResponse.json({ success: true, data: [] }));
  const { result } = renderHook(
    () => useQuery({ queryKey: ['rooms', 'focus'], queryFn: () => apiRequest('/admin/rooms') }),
    { wrapper },
  );
  await waitFor(() => expect(result.current.isSuccess).toBe(true));
  act(() => {
    focusManager.setFocused(false);
    focusManager.setFocused(true);
  });
  // A refetch on focus would have started at once, before any answer.
  expect(queryClient.isFetching()).toBe(0);
  await act(() => queryClient.refetchQueries({ queryKey: ['rooms', 'other'] }));
  expect(times).toHaveLength(1);
  focusManager.setFocused(undefined);
});
