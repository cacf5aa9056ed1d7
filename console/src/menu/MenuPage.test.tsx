import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { signInAs } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { API, server } from '../test/server';
import { newLog, recorder, refusal } from '../test/serviceLog';
import type { MenuCategory } from './api';

const user = userEvent.setup({ delay: null });

const item = (id: string, name: string, price: number, isActive = true) => ({
  id,
  name,
  description: '',
  price,
  isActive,
  sortOrder: 0,
});
const MENU: MenuCategory[] = [
  {
    id: 'mains',
    name: 'Mains',
    isActive: true,
    sortOrder: 0,
    items: [item('grill', 'Nyama Choma Platter', 1250), item('stew', 'Stew', 0, false), item('fish', 'Tilapia', 900)],
  },
  { id: 'drinks', name: 'Drinks', isActive: false, sortOrder: 1, items: [item('tea', 'Chai', 150)] },
];

/** The menu answered from memory; changes answered as `change` says. */
function fakeMenu(change: 'accept' | 'refuse') {
  const log = newLog();
  const { record, answer, ok } = recorder(log);
  server.use(
    http.get(`${API}/admin/menu-categories`, async ({ request }) => answer((await record(request)).path, MENU)),
    http.all(`${API}/admin/menu-categories*`, async ({ request }) => {
      await record(request);
      return change === 'accept' ? ok() : refusal('The kitchen said no.', 409);
    }),
  );
  return log;
}

async function openMenu() {
  renderApp('/menu');
  return screen.findByRole('region', { name: 'Mains' });
}

describe('MenuPage', () => {
  beforeEach(() => signInAs('staff'));
  afterEach(() => vi.restoreAllMocks());

  it('shows prices after "KSh " and marks what is inactive', async () => {
    fakeMenu('accept');
    const mains = await openMenu();
    const stew = within(mains).getByRole('group', { name: 'Stew' });
    expect(within(stew).getByText('KSh 0')).toBeInTheDocument();
    expect(within(stew).getByText('inactive')).toBeInTheDocument();
    expect(within(stew).getByRole('button', { name: 'Activate' })).toBeInTheDocument();
    expect(within(mains).getByText('KSh 1,250')).toBeInTheDocument();
    const drinks = screen.getByRole('region', { name: 'Drinks' });
    expect(within(drinks).getAllByText('inactive')).toHaveLength(1);
    // The only item of a category cannot move.
    const chai = within(drinks).getByRole('group', { name: 'Chai' });
    expect(within(chai).getByRole('button', { name: 'Move up' })).toBeDisabled();
    expect(within(chai).getByRole('button', { name: 'Move down' })).toBeDisabled();
  });

  it('reports nothing of a refused move, and a refused switch in red', async () => {
    const log = fakeMenu('refuse');
    const shown = recordNotifications();
    const mains = await openMenu();
    const [categoryDown] = within(mains).getAllByRole('button', { name: 'Move down' });
    await user.click(categoryDown);
    await user.click(
      within(within(mains).getByRole('group', { name: 'Tilapia' })).getByRole('button', { name: 'Move up' }),
    );
    await settleRequests();
    expect(log.calls.filter((call) => call.method === 'PATCH').map(({ path, body }) => ({ path, body }))).toEqual([
      {
        path: '/admin/menu-categories/reorder',
        body: {
          items: [
            { id: 'mains', sortOrder: 1 },
            { id: 'drinks', sortOrder: 0 },
          ],
        },
      },
      {
        path: '/admin/menu-categories/mains/items/reorder',
        body: {
          items: [
            { id: 'fish', sortOrder: 1 },
            { id: 'stew', sortOrder: 2 },
          ],
        },
      },
    ]);
    expect(shown).toEqual([]);

    await user.click(
      within(within(mains).getByRole('group', { name: 'Stew' })).getByRole('button', { name: 'Activate' }),
    );
    await waitFor(() =>
      expect(shown).toEqual([expect.objectContaining({ color: 'red', message: 'The kitchen said no.' })]),
    );
    expect(log.calls.at(-1)).toMatchObject({
      path: '/admin/menu-categories/mains/items/stew',
      body: { isActive: true },
    });
  });

  it('switches without a word and deletes a category with its items after the longer question', async () => {
    const log = fakeMenu('accept');
    const shown = recordNotifications();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    const mains = await openMenu();
    const [categorySwitch] = within(mains).getAllByRole('button', { name: 'Deactivate' });
    await user.click(categorySwitch);
    await settleRequests();
    expect(log.calls.filter((call) => call.method === 'PATCH')).toEqual([
      expect.objectContaining({ path: '/admin/menu-categories/mains', body: { isActive: false } }),
    ]);
    expect(shown).toEqual([]);

    await user.click(within(mains).getByRole('button', { name: 'Delete Permanently' }));
    expect(confirm).toHaveBeenLastCalledWith('Permanently delete "Mains" AND its 3 item(s)? This cannot be undone.');
    await waitFor(() =>
      expect(shown).toEqual([expect.objectContaining({ color: 'green', message: 'Category permanently deleted.' })]),
    );
    expect(
      log.calls.some((call) => call.method === 'DELETE' && call.path === '/admin/menu-categories/mains/permanent'),
    ).toBe(true);
  });

  it.each([
    { deleting: 'a category', button: 'Delete Permanently', path: '/admin/menu-categories/drinks/permanent' },
    { deleting: 'an item', button: 'Delete permanently', path: '/admin/menu-categories/drinks/items/tea/permanent' },
  ])('while $deleting is being deleted, every such button of every category is busy', async ({ button, path }) => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const log = fakeMenu('accept');
    let answer = () => {};
    const answered = new Promise<void>((resolve) => (answer = resolve));
    server.use(
      http.delete(`${API}${path}`, async ({ request }) => {
        await recorder(log).record(request);
        await answered;
        return HttpResponse.json({ success: true, data: null });
      }),
    );
    await openMenu();
    const drinks = screen.getByRole('region', { name: 'Drinks' });
    const buttons = () => screen.getAllByRole('button', { name: button });
    await user.click(within(drinks).getAllByRole('button', { name: button })[0]);
    await waitFor(() => expect(log.calls.some((call) => call.method === 'DELETE')).toBe(true));
    await waitFor(() => buttons().forEach((each) => expect(each).toHaveAttribute('data-loading')));
    expect(buttons().length).toBeGreaterThan(1);
    // The other controls stay available.
    for (const other of screen.getAllByRole('button', { name: '+ Item' })) expect(other).toBeEnabled();
    answer();
    await waitFor(() => buttons().forEach((each) => expect(each).not.toHaveAttribute('data-loading')));
  });

  it('ignores a category name of spaces and sends one with spaces at its ends as typed', async () => {
    const log = fakeMenu('accept');
    await openMenu();
    await user.click(screen.getByRole('button', { name: 'New Category' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Menu Category' });
    const name = within(dialog).getByRole('textbox', { name: 'Category name' });
    await user.type(name, '   ');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    await settleRequests();
    expect(log.calls.filter((call) => call.method === 'POST')).toEqual([]);
    await user.type(name, 'Desserts ');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(log.calls.some((call) => call.method === 'POST')).toBe(true));
    expect(log.calls.find((call) => call.method === 'POST')?.body).toEqual({ name: '   Desserts ', sortOrder: 2 });
  });

  it('creates one category however fast "Create" is pressed twice', async () => {
    const log = fakeMenu('accept');
    await openMenu();
    await user.click(screen.getByRole('button', { name: 'New Category' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Menu Category' });
    await user.type(within(dialog).getByRole('textbox', { name: 'Category name' }), 'Desserts');
    pressTwice(within(dialog).getByRole('button', { name: 'Create' }));
    const posts = () => log.calls.filter((call) => call.method === 'POST');
    await waitFor(() => expect(posts()).toHaveLength(1));
    await settleRequests();
    expect(posts()).toHaveLength(1);
  });
});
