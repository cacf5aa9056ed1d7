import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { signInAs } from '../test/inventory';
import { ChangeUnderWay, useScopedMutation } from './useScopedMutation';

function withCache() {
  const client = new QueryClient();
  return ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
}

/** A change whose answers the test gives one by one. */
function heldChange() {
  const started: string[] = [];
  const answers: Array<{ resolve: () => void; reject: (error: Error) => void }> = [];
  const change = (name: string) =>
    new Promise<void>((resolve, reject) => {
      started.push(name);
      answers.push({ resolve, reject });
    });
  return { started, answers, change };
}

beforeEach(() => signInAs('admin'));

it.each([
  ['succeeds', (answer: { resolve: () => void }) => answer.resolve()],
  ['fails', (answer: { reject: (error: Error) => void }) => answer.reject(new Error('Refused'))],
])(
  'drops a call made while the last one is unsettled, and takes the next once it %s and its handlers ran',
  async (_how, settle) => {
    const { started, answers, change } = heldChange();
    const handled: string[] = [];
    const { result } = renderHook(() => useScopedMutation(change, { waitForRefetch: false }), { wrapper: withCache() });
    const handlers = { onSettled: () => handled.push('settled') };
    act(() => {
      result.current.mutate('first', handlers);
      result.current.mutate('second', handlers);
    });
    await waitFor(() => expect(started).toEqual(['first']));
    await act(async () => settle(answers[0]));
    await waitFor(() => expect(handled).toEqual(['settled']));
    act(() => result.current.mutate('third', handlers));
    await waitFor(() => expect(started).toEqual(['first', 'third']));
  },
);

it('lets an overlapping change run beside the last one, and rejects a dropped awaited call', async () => {
  const uploads = heldChange();
  const { result } = renderHook(
    () => ({
      upload: useScopedMutation(uploads.change, { waitForRefetch: false, overlapping: true }),
      save: useScopedMutation(async () => {}, { waitForRefetch: false }),
    }),
    { wrapper: withCache() },
  );
  act(() => {
    result.current.upload.mutate('a.png');
    result.current.upload.mutate('b.png');
  });
  await waitFor(() => expect(uploads.started).toEqual(['a.png', 'b.png']));

  let first: Promise<void> = Promise.resolve();
  let second: Promise<void> = Promise.resolve();
  act(() => {
    first = result.current.save.mutateAsync(undefined);
    second = result.current.save.mutateAsync(undefined);
  });
  await expect(second).rejects.toBeInstanceOf(ChangeUnderWay);
  await act(() => first);
  await act(() => result.current.save.mutateAsync(undefined));
});
