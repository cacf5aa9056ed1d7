import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API, server } from '../test/server';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import {
  fakeInventory,
  LARKSPUR,
  refusal,
  room,
  roomType,
  signInAs,
  switchProperty,
  WILLOWMERE,
} from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { holdReads } from '../test/serviceLog';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

const DELUXE = roomType({ id: 'type-deluxe', name: 'Deluxe Room' });
const GARDEN = roomType({ id: 'type-garden', name: 'Garden Suite', isActive: false });
const ROOMS = [
  room({ id: 'room-101', roomNumber: '101', roomTypeId: DELUXE.id, floor: '1' }),
  room({ id: 'room-102', roomNumber: '102', roomTypeId: GARDEN.id, floor: null, status: 'maintenance' }),
  room({ id: 'room-201', roomNumber: '201', roomTypeId: 'type-gone', floor: '', status: 'out_of_service' }),
];

async function openRooms() {
  const view = renderApp('/rooms');
  await screen.findByRole('heading', { name: 'Physical rooms' });
  return view;
}

const rowOf = (roomNumber: string) => screen.getByText(roomNumber, { selector: 'p' }).closest('tr') as HTMLElement;
const roomsCalls = (inventory: ReturnType<typeof fakeInventory>) =>
  inventory.calls.filter((call) => call.method === 'GET' && call.path === '/admin/rooms').map((call) => call.search);

async function choose(label: string, option: string) {
  await user.click(screen.getByRole('textbox', { name: label }));
  await user.click(await screen.findByRole('option', { name: option }));
}

beforeEach(() => signInAs('admin'));
afterEach(() => vi.restoreAllMocks());

it('shows every room of the scope with its type, floor and status', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE, GARDEN] });
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  await waitFor(() => expect(within(rowOf('102')).getByText('Garden Suite')).toBeInTheDocument());
  const cells = (n: string) =>
    within(rowOf(n))
      .getAllByRole('cell')
      .map((cell) => cell.textContent);
  expect(cells('101').slice(0, 3)).toEqual(['101room-101', 'Deluxe Room', '1']);
  expect(cells('102').slice(0, 3)).toEqual(['102room-102', 'Garden Suite', '-']);
  expect(cells('201').slice(0, 3)).toEqual(['201room-201', '-', '']);
  expect(screen.getByRole('textbox', { name: 'Status of room 102' })).toHaveValue('maintenance');
  expect(roomsCalls(inventory)).toEqual(['']);
});

it.each([
  { name: 'an admin, no filter', role: 'admin' as const, type: null, status: null, search: '' },
  {
    name: 'a superadmin with a property, no filter',
    role: 'superadmin' as const,
    type: null,
    status: null,
    search: `?propertyId=${WILLOWMERE}`,
  },
  {
    name: 'an admin, type only',
    role: 'admin' as const,
    type: 'Deluxe Room',
    status: null,
    search: '?roomTypeId=type-deluxe',
  },
  {
    name: 'a superadmin, type and status',
    role: 'superadmin' as const,
    type: 'Deluxe Room',
    status: 'maintenance',
    search: `?propertyId=${WILLOWMERE}&roomTypeId=type-deluxe&status=maintenance`,
  },
])('asks for the rooms of $name', async ({ role, type, status, search }) => {
  signInAs(role, WILLOWMERE);
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE, GARDEN] });
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  if (type) await choose('Filter by room type', type);
  if (status) await choose('Filter by status', status);
  await waitFor(() => expect(roomsCalls(inventory).at(-1)).toBe(search));
  const typeId = type ? DELUXE.id : null;
  const shown = ROOMS.filter((r) => (!typeId || r.roomTypeId === typeId) && (!status || r.status === status));
  await waitFor(() => expect(screen.queryAllByRole('row')).toHaveLength(shown.length === 0 ? 0 : shown.length + 1));
});

it('offers inactive types in the filter and clears a filter back to every room', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE, GARDEN] });
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  await choose('Filter by room type', 'Garden Suite');
  await choose('Filter by status', 'active');
  expect(await screen.findByText('No rooms match these filters.')).toBeInTheDocument();
  const clear = screen.getByRole('textbox', { name: 'Filter by room type' }).parentElement!.querySelector('button')!;
  await user.click(clear);
  await waitFor(() => expect(roomsCalls(inventory).at(-1)).toBe('?status=active'));
  expect(await screen.findByText('101', { selector: 'p' })).toBeInTheDocument();
});

it.each([
  ['cannot be loaded', () => refusal('Database unavailable', 500)],
  ['is empty', () => HttpResponse.json({ success: true, data: [] })],
])('shows the empty text when the list %s', async (_name, answer) => {
  fakeInventory({ roomTypes: [DELUXE] });
  server.use(http.get(`${API}/admin/rooms`, answer));
  await openRooms();
  expect(await screen.findByText('No rooms match these filters.')).toBeInTheDocument();
  expect(screen.queryByRole('table')).not.toBeInTheDocument();
});

it('changes a status at once and reports it only after the list was fetched again', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE, GARDEN] });
  const shown = recordNotifications((n) => inventory.events.push(`notified ${String(n.message)}`));
  const confirm = vi.spyOn(window, 'confirm');
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  inventory.listDelay = 60;
  inventory.events.length = 0;
  await choose('Status of room 101', 'out_of_service');
  // The select goes on showing the stored status until the list comes back.
  expect(screen.getByRole('textbox', { name: 'Status of room 101' })).toHaveValue('active');
  await waitFor(() =>
    expect(screen.getByRole('textbox', { name: 'Status of room 101' })).toHaveValue('out_of_service'),
  );
  await waitFor(() => expect(shown).toHaveLength(1));
  expect(inventory.events).toEqual([
    'PATCH /admin/rooms/room-101/status',
    'GET /admin/rooms',
    'answered GET /admin/rooms',
    'notified Status updated.',
  ]);
  expect(inventory.calls.find((c) => c.method === 'PATCH')?.body).toEqual({ status: 'out_of_service' });
  expect(shown).toEqual([{ message: 'Status updated.', color: 'green', autoClose: 2000, position: 'top-right' }]);
  expect(confirm).not.toHaveBeenCalled();
});

it('sends nothing when the shown status is chosen again', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  await choose('Status of room 102', 'maintenance');
  await user.click(document.body);
  await settleRequests();
  expect(inventory.calls.filter((c) => c.method !== 'GET')).toEqual([]);
  expect(screen.getByRole('textbox', { name: 'Status of room 102' })).toHaveValue('maintenance');
});

it('shows a refused status change in red for 3 seconds and keeps the old status', async () => {
  fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
  server.use(http.patch(`${API}/admin/rooms/:id/status`, () => refusal('Room is occupied', 409)));
  const shown = recordNotifications();
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  await choose('Status of room 101', 'maintenance');
  await waitFor(() =>
    expect(shown).toEqual([{ message: 'Room is occupied', color: 'red', autoClose: 3000, position: 'top-right' }]),
  );
  expect(screen.getByRole('textbox', { name: 'Status of room 101' })).toHaveValue('active');
});

describe('deleting a room', () => {
  it('asks first and sends nothing when declined', async () => {
    const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await openRooms();
    await user.click(within(await waitFor(() => rowOf('101'))).getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenCalledWith('Delete this room?');
    await settleRequests();
    expect(inventory.calls.filter((c) => c.method === 'DELETE')).toEqual([]);
    expect(rowOf('101')).toBeInTheDocument();
  });

  it('deletes once accepted; the row leaves without a notification', async () => {
    const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const shown = recordNotifications();
    await openRooms();
    await user.click(within(await waitFor(() => rowOf('102'))).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByText('102', { selector: 'p' })).not.toBeInTheDocument());
    expect(inventory.calls.filter((c) => c.method === 'DELETE')).toEqual([
      { method: 'DELETE', path: '/admin/rooms/room-102', search: '' },
    ]);
    expect(shown).toEqual([]);
  });

  it('shows a refusal in red for 3 seconds at the top right', async () => {
    fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
    server.use(http.delete(`${API}/admin/rooms/:id`, () => refusal('Room has bookings', 409)));
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const shown = recordNotifications();
    await openRooms();
    await user.click(within(await waitFor(() => rowOf('101'))).getByRole('button', { name: 'Delete' }));
    await waitFor(() =>
      expect(shown).toEqual([{ message: 'Room has bookings', color: 'red', autoClose: 3000, position: 'top-right' }]),
    );
    expect(rowOf('101')).toBeInTheDocument();
  });
});

describe('the New Room dialog', () => {
  const dialog = () => screen.getByRole('dialog', { name: 'New Room' });

  async function openDialog() {
    await user.click(screen.getByRole('button', { name: 'New room' }));
    return within(await screen.findByRole('dialog', { name: 'New Room' }));
  }

  it.each([
    ['without a room type', null, '305'],
    ['without a room number', 'Deluxe Room', ''],
  ])('sends nothing %s', async (_name, type, number) => {
    const inventory = fakeInventory({ roomTypes: [DELUXE] });
    await openRooms();
    const modal = await openDialog();
    if (type) await choose('Room Type', type);
    if (number) await user.type(modal.getByRole('textbox', { name: 'Room Number' }), number);
    await user.click(modal.getByRole('button', { name: 'Create Room' }));
    expect(await modal.findByText('Required')).toBeInTheDocument();
    await settleRequests();
    expect(inventory.calls.filter((c) => c.method === 'POST')).toEqual([]);
  });

  it('sends the three texts as typed, a blank floor as an empty text, then resets and closes', async () => {
    const inventory = fakeInventory({ roomTypes: [DELUXE, GARDEN] });
    const shown = recordNotifications();
    await openRooms();
    let modal = await openDialog();
    await choose('Room Type', 'Garden Suite');
    await user.type(modal.getByRole('textbox', { name: 'Room Number' }), ' 7B ');
    await user.click(modal.getByRole('button', { name: 'Create Room' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(inventory.calls.filter((c) => c.method === 'POST')).toEqual([
      {
        method: 'POST',
        path: '/admin/rooms',
        search: '',
        body: { roomTypeId: GARDEN.id, roomNumber: ' 7B ', floor: '' },
      },
    ]);
    expect(shown).toEqual([{ message: 'Room created.', color: 'green', autoClose: undefined, position: undefined }]);
    expect(await screen.findByText('7B', { selector: 'p' })).toBeInTheDocument();
    modal = await openDialog();
    expect(modal.getByRole('textbox', { name: 'Room Type' })).toHaveValue('');
    expect(modal.getByRole('textbox', { name: 'Room Number' })).toHaveValue('');
  });

  it('keeps what was typed when closed without creating, and after a refusal', async () => {
    fakeInventory({ roomTypes: [DELUXE] });
    server.use(http.post(`${API}/admin/rooms`, () => refusal('Room number 101 already exists', 409)));
    const shown = recordNotifications();
    await openRooms();
    let modal = await openDialog();
    await choose('Room Type', 'Deluxe Room');
    await user.type(modal.getByRole('textbox', { name: 'Room Number' }), '101');
    await user.type(modal.getByRole('textbox', { name: 'Floor' }), '1');
    await user.click(modal.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    modal = await openDialog();
    expect(modal.getByRole('textbox', { name: 'Room Number' })).toHaveValue('101');
    await user.click(modal.getByRole('button', { name: 'Create Room' }));
    await waitFor(() =>
      expect(shown).toEqual([
        { message: 'Room number 101 already exists', color: 'red', autoClose: undefined, position: undefined },
      ]),
    );
    expect(dialog()).toBeInTheDocument();
    expect(modal.getByRole('textbox', { name: 'Room Type' })).toHaveValue('Deluxe Room');
    expect(modal.getByRole('textbox', { name: 'Floor' })).toHaveValue('1');
  });

  it('stays busy until the list shows the new room', async () => {
    const inventory = fakeInventory({ roomTypes: [DELUXE] });
    await openRooms();
    const modal = await openDialog();
    await choose('Room Type', 'Deluxe Room');
    await user.type(modal.getByRole('textbox', { name: 'Room Number' }), '9');
    const release = holdReads(inventory);
    inventory.events.length = 0;
    await user.click(modal.getByRole('button', { name: 'Create Room' }));
    await waitFor(() => expect(inventory.events).toContain('GET /admin/rooms'));
    expect(modal.getByRole('button', { name: 'Create Room' })).toBeDisabled();
    expect(dialog()).toBeInTheDocument();
    release();
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(screen.getByText('9', { selector: 'p' })).toBeInTheDocument();
  });
});

it('shows "Loading..." until the first list arrives', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
  const release = holdReads(inventory);
  await openRooms();
  expect(await screen.findByText('Loading...')).toBeInTheDocument();
  expect(screen.queryByText('No rooms match these filters.')).not.toBeInTheDocument();
  release();
  expect(await screen.findByText('101', { selector: 'p' })).toBeInTheDocument();
  expect(screen.queryByText('Loading...')).not.toBeInTheDocument();
});

describe('after a superadmin switches property', () => {
  const LAKE = roomType({ id: 'type-lake', name: 'Lake Lodge' });
  const LAKE_ROOMS = [room({ id: 'room-l1', roomNumber: 'L1', roomTypeId: LAKE.id })];

  function fakeBoth() {
    signInAs('superadmin', LARKSPUR);
    return fakeInventory({
      rooms: ROOMS,
      roomTypes: [DELUXE, GARDEN],
      elsewhere: { [WILLOWMERE]: { rooms: LAKE_ROOMS, roomTypes: [LAKE] } },
    });
  }

  it("lists the new property's rooms and drops the other property's type filter, shown and sent", async () => {
    const inventory = fakeBoth();
    await openRooms();
    await screen.findByText('101', { selector: 'p' });
    await choose('Filter by room type', 'Deluxe Room');
    await waitFor(() => expect(screen.queryByText('102', { selector: 'p' })).not.toBeInTheDocument());
    await switchProperty(user, 'Willowmere Resort');
    expect(await screen.findByText('L1', { selector: 'p' })).toBeInTheDocument();
    expect(screen.queryByText('101', { selector: 'p' })).not.toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Filter by room type' })).toHaveValue('');
    const willowmere = roomsCalls(inventory).filter((search) => search.includes(WILLOWMERE));
    expect(willowmere).toEqual([`?propertyId=${WILLOWMERE}`]);
  });

  it("empties the dialog's room type of the other property, so a creation asks for one", async () => {
    const inventory = fakeBoth();
    await openRooms();
    await user.click(screen.getByRole('button', { name: 'New room' }));
    let modal = within(await screen.findByRole('dialog', { name: 'New Room' }));
    await choose('Room Type', 'Deluxe Room');
    await user.type(modal.getByRole('textbox', { name: 'Room Number' }), '9');
    await user.click(modal.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await switchProperty(user, 'Willowmere Resort');
    await screen.findByText('L1', { selector: 'p' });
    await user.click(screen.getByRole('button', { name: 'New room' }));
    modal = within(await screen.findByRole('dialog', { name: 'New Room' }));
    expect(modal.getByRole('textbox', { name: 'Room Type' })).toHaveValue('');
    await user.click(modal.getByRole('button', { name: 'Create Room' }));
    expect(await modal.findByText('Required')).toBeInTheDocument();
    await choose('Room Type', 'Lake Lodge');
    await user.click(modal.getByRole('button', { name: 'Create Room' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(inventory.calls.filter((c) => c.method === 'POST')).toEqual([
      {
        method: 'POST',
        path: '/admin/rooms',
        search: `?propertyId=${WILLOWMERE}`,
        body: { roomTypeId: LAKE.id, roomNumber: '9', floor: '' },
      },
    ]);
    expect(inventory.inventoryOf(WILLOWMERE).rooms.map((r) => r.roomNumber)).toEqual(['L1', '9']);
    expect(inventory.rooms.map((r) => r.roomNumber)).toEqual(['101', '102', '201']);
  });
});

it('deletes a room once however fast "Delete" is pressed twice', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE] });
  vi.spyOn(window, 'confirm').mockReturnValue(true);
  await openRooms();
  pressTwice(within(await waitFor(() => rowOf('101'))).getByRole('button', { name: 'Delete' }));
  const deleted = () => inventory.calls.filter((c) => c.method === 'DELETE');
  await waitFor(() => expect(deleted()).toHaveLength(1));
  await settleRequests();
  expect(deleted()).toHaveLength(1);
});
