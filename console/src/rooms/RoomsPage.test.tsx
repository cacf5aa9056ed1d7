import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { delay, http, HttpResponse } from 'msw';
import { API, server } from '../test/server';
import { renderApp } from '../test/renderApp';
import { fakeInventory, refusal, room, roomType, signInAs, WILLOWMERE } from '../test/inventory';
import { recordNotifications } from '../test/notifications';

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
  await userEvent.click(screen.getByRole('textbox', { name: label }));
  await userEvent.click(await screen.findByRole('option', { name: option }));
}

beforeEach(() => signInAs('admin'));

it('shows every room of the scope with its type, floor and status', async () => {
  const inventory = fakeInventory({ rooms: ROOMS, roomTypes: [DELUXE, GARDEN] });
  await openRooms();
  await screen.findByText('101', { selector: 'p' });
  await waitFor(() => expect(within(rowOf('102')).getByText('Garden Suite')).toBeInTheDocument());
  const cells = (n: string) => within(rowOf(n)).getAllByRole('cell').map((cell) => cell.textContent);
  expect(cells('101').slice(0, 3)).toEqual(['101room-101', 'Deluxe Room', '1']);
  expect(cells('102').slice(0, 3)).toEqual(['102room-102', 'Garden Suite', '-']);
  expect(cells('201').slice(0, 3)).toEqual(['201room-201', '-', '']);
  expect(screen.getByRole('textbox', { name: 'Status of room 102' })).toHaveValue('maintenance');
  expect(roomsCalls(inventory)).toEqual(['']);
});
