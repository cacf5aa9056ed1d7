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

it('tries a failed read once more, a second later, then reports it failed', async () => {
  const times = countRequests(() =>
    HttpResponse.json({ success: false, error: { message: 'Service down' } }, { status: 503 }),
  );
  const { result } = renderHook(
    () => useQuery({ queryKey: ['rooms', 'fails'], queryFn: () => apiRequest('/admin/rooms') }),
    { wrapper },
  );
  await waitFor(() => expect(result.current.isError).toBe(true), { timeout: 4000 });
  expect(result.current.error?.message).toBe('Service down');
  expect(times).toHaveLength(2);
  expect(times[1] - times[0]).toBeGreaterThanOrEqual(900);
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
  expect(result.current.isError).toBe(true);
  await new Promise((resolve) => setTimeout(resolve, 1200));
  expect(times).toHaveLength(1);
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
  await new Promise((resolve) => setTimeout(resolve, 100));
  expect(times).toHaveLength(1);
  focusManager.setFocused(undefined);
});
