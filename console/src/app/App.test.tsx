import { act, render, screen, waitFor } from '@testing-library/react';
import { notifications } from '@mantine/notifications';
import { App } from './App';
import { runStartupUpdate } from '../updater/startupUpdate';

// The update flow has its own tests; here it only has to be started.
vi.mock('../updater/startupUpdate', () => ({ runStartupUpdate: vi.fn(() => Promise.resolve()) }));

const shown = () => screen.queryAllByRole('alert').map((element) => element.textContent);

afterEach(() => {
  act(() => notifications.clean());
  vi.useRealTimers();
});

it('starts signed out on the sign-in page, with the update flow started once', async () => {
  vi.mocked(runStartupUpdate).mockClear();
  render(<App />);
  expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeInTheDocument();
  expect(window.location.pathname).toBe('/login');
  expect(runStartupUpdate).toHaveBeenCalledTimes(1);
});

it('writes the theme variables, the library defaults among them', async () => {
  render(<App />);
  await screen.findByRole('heading', { name: 'Sign in' });
  const written = [...document.querySelectorAll('style[data-mantine-styles]')]
    .map((style) => style.textContent)
    .join('');
  for (const variable of ['--mantine-color-primary-filled:', '--mantine-spacing-md:', '--mantine-radius-default:'])
    expect(written).toContain(variable);
});

it('shows at most four notifications and queues the fifth until one closes', async () => {
  render(<App />);
  await screen.findByRole('heading', { name: 'Sign in' });
  act(() => {
    for (const n of [1, 2, 3, 4, 5]) notifications.show({ id: `n${n}`, message: `Note ${n}`, autoClose: false });
  });
  await waitFor(() => expect(shown()).toEqual(['Note 1', 'Note 2', 'Note 3', 'Note 4']));
  act(() => notifications.hide('n2'));
  await waitFor(() => expect(shown()).toEqual(['Note 1', 'Note 3', 'Note 4', 'Note 5']));
});

it('closes a notification after 2.5 s unless told otherwise', async () => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  render(<App />);
  await screen.findByRole('heading', { name: 'Sign in' });
  act(() => {
    notifications.show({ message: 'Saved' });
    notifications.show({ message: 'Kept', autoClose: false });
  });
  await waitFor(() => expect(shown()).toEqual(['Saved', 'Kept']));
  act(() => vi.advanceTimersByTime(2300));
  expect(shown()).toContain('Saved');
  // Past 2.5 s, plus time for the closing transition, well short of 4 s.
  act(() => vi.advanceTimersByTime(400));
  act(() => vi.advanceTimersByTime(500));
  await waitFor(() => expect(shown()).toEqual(['Kept']), { timeout: 200 });
});
