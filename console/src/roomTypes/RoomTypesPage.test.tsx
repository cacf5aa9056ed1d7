import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API, server } from '../test/server';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import {
  deluxeRoom,
  fakeInventory,
  LARKSPUR,
  refusal,
  roomType,
  signInAs,
  switchProperty,
  WILLOWMERE,
} from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { holdReads } from '../test/serviceLog';
import { CARD_PLACEHOLDER } from './images';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

const image = (id: string, isCover = false) => ({ id, url: `http://localhost:4000/media/${id}.png`, isCover });

const DELUXE = deluxeRoom({ basePrice: '4500.00', images: [image('d1'), image('d2', true), image('d3', true)] });
const SINGLE = roomType({
  id: 'type-single',
  name: 'Single Nook',
  bedType: null,
  maxAdults: 1,
  images: [image('s1'), image('s2')],
});
const BARE = roomType({ id: 'type-bare', name: 'Bare Loft', isActive: false });

async function openRoomTypes() {
  const view = renderApp('/room-types');
  await screen.findByRole('heading', { name: 'Room Types' });
  return view;
}

async function openCard(name: string) {
  await openRoomTypes();
  return within(await screen.findByRole('article', { name }));
}

const changes = (inventory: ReturnType<typeof fakeInventory>) => inventory.calls.filter((c) => c.method !== 'GET');

beforeEach(() => signInAs('admin'));
afterEach(() => vi.restoreAllMocks());

it.each([
  ['an admin', 'admin' as const, '?pageSize=100'],
  ['a superadmin with a property', 'superadmin' as const, `?propertyId=${WILLOWMERE}&pageSize=100`],
])('asks %s for one page of 100 types', async (_name, role, search) => {
  signInAs(role, WILLOWMERE);
  const inventory = fakeInventory({ roomTypes: [DELUXE] });
  await openCard('Deluxe Room');
  // The image manager is closed, so no single read goes out.
  expect(inventory.calls).toEqual([{ method: 'GET', path: '/admin/room-types', search }]);
});

it('shows the first 100 types the service returns, inactive ones included', async () => {
  const many = Array.from({ length: 120 }, (_, n) =>
    roomType({ id: `type-${n}`, name: `Type ${n}`, isActive: n % 2 === 0 }),
  );
  fakeInventory({ roomTypes: many });
  await openCard('Type 0');
  expect(screen.getAllByRole('article')).toHaveLength(100);
  expect(screen.getByRole('article', { name: 'Type 99' })).toBeInTheDocument();
  expect(screen.queryByRole('article', { name: 'Type 100' })).not.toBeInTheDocument();
});

it.each([
  ['cannot be loaded', () => refusal('Database unavailable', 500)],
  ['is empty', () => HttpResponse.json({ success: true, data: [], meta: { total: 0, pageSize: 100 } })],
])('shows the empty text when the list %s', async (_name, answer) => {
  server.use(http.get(`${API}/admin/room-types`, answer));
  await openRoomTypes();
  expect(await screen.findByText('No room types yet - create your first one.')).toBeInTheDocument();
});

describe('a card', () => {
  it.each([
    ['the first image marked cover', 'Deluxe Room', image('d2').url],
    ['the first image when none is marked', 'Single Nook', image('s1').url],
    ['the placeholder without images', 'Bare Loft', CARD_PLACEHOLDER],
  ])('shows %s', async (_name, name, src) => {
    fakeInventory({ roomTypes: [DELUXE, SINGLE, BARE] });
    const view = await openCard(name);
    expect(view.getByRole('img')).toHaveAttribute('src', src);
  });

  it('falls back to the placeholder once when the picture cannot be loaded', async () => {
    fakeInventory({ roomTypes: [SINGLE] });
    const view = await openCard('Single Nook');
    fireEvent.error(view.getByRole('img'));
    expect(view.getByRole('img')).toHaveAttribute('src', CARD_PLACEHOLDER);
    fireEvent.error(view.getByRole('img'));
    expect(view.getByRole('img')).toHaveAttribute('src', CARD_PLACEHOLDER);
  });

  it.each([
    ['Deluxe Room', ['active', 'king · 3 adults, 2 children', '4500.00\u00a0KES / night'], 'Deactivate'],
    ['Single Nook', ['active', ' · 1 adults, 0 children', '100\u00a0KES / night'], 'Deactivate'],
    ['Bare Loft', ['inactive', 'double · 2 adults, 0 children', '100\u00a0KES / night'], 'Reactivate'],
  ])('of %s reads %j and offers %s', async (name, texts, toggle) => {
    fakeInventory({ roomTypes: [DELUXE, SINGLE, BARE] });
    const view = await openCard(name);
    const shown = view.getAllByText(/./).map((element) => element.textContent);
    for (const text of texts) expect(shown).toContain(text);
    expect(view.getByRole('button', { name: toggle })).toBeInTheDocument();
    expect(
      view.queryByRole('button', { name: toggle === 'Deactivate' ? 'Reactivate' : 'Deactivate' }),
    ).not.toBeInTheDocument();
  });
});

describe('deactivation and reactivation', () => {
  it('asks with the name in double quotes and sends nothing when declined', async () => {
    const inventory = fakeInventory({ roomTypes: [DELUXE] });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const view = await openCard('Deluxe Room');
    await user.click(view.getByRole('button', { name: 'Deactivate' }));
    expect(confirm).toHaveBeenCalledWith('Deactivate "Deluxe Room"? It will disappear from the public site.');
    await settleRequests();
    expect(changes(inventory)).toEqual([]);
  });

  it('deactivates, reports before the list is back, and the card stays inactive', async () => {
    const inventory = fakeInventory({ roomTypes: [DELUXE] });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const shown = recordNotifications();
    const view = await openCard('Deluxe Room');
    const release = holdReads(inventory);
    inventory.events.length = 0;
    await user.click(view.getByRole('button', { name: 'Deactivate' }));
    // Reported while the list is still on its way back.
    await waitFor(() => expect(shown).toHaveLength(1));
    expect(inventory.events).not.toContain('answered GET /admin/room-types');
    expect(inventory.events[0]).toBe('DELETE /admin/room-types/type-deluxe');
    release();
    expect(await view.findByRole('button', { name: 'Reactivate' })).toBeInTheDocument();
    expect(view.getByText('inactive')).toBeInTheDocument();
    expect(changes(inventory)).toEqual([{ method: 'DELETE', path: '/admin/room-types/type-deluxe', search: '' }]);
    expect(shown).toEqual([
      { message: 'Room type deactivated.', color: 'green', autoClose: undefined, position: undefined },
    ]);
  });

  it('reactivates without asking by sending isActive true alone', async () => {
    const inventory = fakeInventory({ roomTypes: [BARE] });
    const confirm = vi.spyOn(window, 'confirm');
    const shown = recordNotifications();
    const view = await openCard('Bare Loft');
    await user.click(view.getByRole('button', { name: 'Reactivate' }));
    expect(await view.findByRole('button', { name: 'Deactivate' })).toBeInTheDocument();
    expect(changes(inventory)).toEqual([
      { method: 'PATCH', path: '/admin/room-types/type-bare', search: '', body: { isActive: true } },
    ]);
    expect(shown).toEqual([
      { message: 'Room type reactivated.', color: 'green', autoClose: undefined, position: undefined },
    ]);
    expect(confirm).not.toHaveBeenCalled();
  });

  it.each([
    ['deactivation', 'delete' as const, 'Deluxe Room', 'Deactivate', 'Room type has bookings'],
    ['reactivation', 'patch' as const, 'Bare Loft', 'Reactivate', 'Slug is taken'],
  ])('shows a refused %s in red', async (_name, method, name, button, message) => {
    fakeInventory({ roomTypes: [DELUXE, BARE] });
    server.use(http[method](`${API}/admin/room-types/:id`, () => refusal(message, 409)));
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const shown = recordNotifications();
    const view = await openCard(name);
    await user.click(view.getByRole('button', { name: button }));
    await waitFor(() => expect(shown).toEqual([{ message, color: 'red', autoClose: undefined, position: undefined }]));
    expect(view.getByRole('button', { name: button })).toBeInTheDocument();
  });
});

// The card turns only once the list is back: until then its switch is busy.
it('keeps "Deactivate" busy until the list is read again, so a later press sends nothing', async () => {
  const inventory = fakeInventory({ roomTypes: [DELUXE] });
  const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
  const shown = recordNotifications();
  const view = await openCard('Deluxe Room');
  const release = holdReads(inventory);
  await user.click(view.getByRole('button', { name: 'Deactivate' }));
  await waitFor(() => expect(shown).toHaveLength(1));
  expect(view.getByRole('button', { name: 'Deactivate' })).toHaveAttribute('data-loading');
  fireEvent.click(view.getByRole('button', { name: 'Deactivate' }));
  release();
  expect(await view.findByRole('button', { name: 'Reactivate' })).toBeInTheDocument();
  await settleRequests();
  expect(changes(inventory).map((c) => c.method)).toEqual(['DELETE']);
  expect(confirm).toHaveBeenCalledTimes(1);
});

it('shows three placeholder cards until the first list arrives', async () => {
  const inventory = fakeInventory({ roomTypes: [DELUXE] });
  const release = holdReads(inventory);
  await openRoomTypes();
  await waitFor(() => expect(document.querySelectorAll('.mantine-Skeleton-root')).toHaveLength(3));
  expect(screen.queryByText('No room types yet - create your first one.')).not.toBeInTheDocument();
  release();
  expect(await screen.findByRole('article', { name: 'Deluxe Room' })).toBeInTheDocument();
  expect(document.querySelectorAll('.mantine-Skeleton-root')).toHaveLength(0);
});

it("shows the other property's types once a superadmin switches to it", async () => {
  signInAs('superadmin', LARKSPUR);
  const LAKE = roomType({ id: 'type-lake', name: 'Lake Lodge' });
  const inventory = fakeInventory({ roomTypes: [DELUXE], elsewhere: { [WILLOWMERE]: { roomTypes: [LAKE] } } });
  await openCard('Deluxe Room');
  await switchProperty(user, 'Willowmere Resort');
  expect(await screen.findByRole('article', { name: 'Lake Lodge' })).toBeInTheDocument();
  expect(screen.queryByRole('article', { name: 'Deluxe Room' })).not.toBeInTheDocument();
  expect(inventory.calls.map((call) => call.search)).toEqual([
    `?propertyId=${LARKSPUR}&pageSize=100`,
    `?propertyId=${WILLOWMERE}&pageSize=100`,
  ]);
});

it.each([
  ['Deactivate', 'pressed twice fast', 'Deluxe Room', 'DELETE', 1],
  ['Deactivate', 'double-clicked', 'Deluxe Room', 'DELETE', 1],
  ['Reactivate', 'pressed twice fast', 'Bare Loft', 'PATCH', 0],
])('switches once, asking at most once, when "%s" is %s', async (button, how, name, method, questions) => {
  const inventory = fakeInventory({ roomTypes: [DELUXE, BARE] });
  const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
  const view = await openCard(name);
  if (how === 'double-clicked') await user.dblClick(view.getByRole('button', { name: button }));
  else pressTwice(view.getByRole('button', { name: button }));
  const sent = () => changes(inventory).filter((c) => c.method === method);
  await waitFor(() => expect(sent()).toHaveLength(1));
  await settleRequests();
  expect(sent()).toHaveLength(1);
  expect(confirm).toHaveBeenCalledTimes(questions);
});
