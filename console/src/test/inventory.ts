import { screen, waitFor } from '@testing-library/react';
import type { UserEvent } from '@testing-library/user-event';
import { http } from 'msw';
import { useAuthStore } from '../auth/useAuthStore';
import type { Room } from '../rooms/api';
import type { RoomType } from '../roomTypes/api';
import { API, server } from './server';
import { newLog, perProperty, recorder, type ServiceLog } from './serviceLog';

export const LARKSPUR = 'b3ac1eab-5b2d-4e2a-9c1a-111111111111';
export const WILLOWMERE = 'd7f2c9a4-8e31-4b7a-9f2e-222222222222';

/** Signs in as an admin of Larkspur, or as a superadmin with `selected` picked. */
/** Nobody signed in and no property picked, as on a fresh machine. */
export function signOut() {
  useAuthStore.setState({
    accessToken: null,
    refreshToken: null,
    role: null,
    userPropertyId: null,
    selectedPropertyId: null,
  });
}

export function signInAs(role: 'admin' | 'staff' | 'superadmin', selected: string | null = null) {
  useAuthStore.setState({
    accessToken: 'token',
    refreshToken: 'refresh',
    role,
    userPropertyId: role === 'superadmin' ? null : LARKSPUR,
    selectedPropertyId: role === 'superadmin' ? selected : LARKSPUR,
  });
}

/** Picks another property in the header's selector, as a superadmin does. */
export async function switchProperty(user: UserEvent, label: 'Larkspur Hotel' | 'Willowmere Resort') {
  const select = screen.getAllByLabelText('Property').find((element) => element.tagName === 'INPUT')!;
  await user.click(select);
  await user.click(await screen.findByRole('option', { name: label }));
  await waitFor(() => expect(select).toHaveValue(label));
}

export function roomType(fields: Partial<RoomType> & Pick<RoomType, 'id' | 'name'>): RoomType {
  return {
    slug: fields.name.toLowerCase().replace(/\s+/g, '-'),
    description: null,
    bedType: 'double',
    bedConfiguration: null,
    maxAdults: 2,
    maxChildren: 0,
    totalUnits: 1,
    basePrice: 100,
    currency: 'KES',
    isActive: true,
    attributes: null,
    images: [],
    ...fields,
  };
}

/** A type with every field filled, for pages that show or edit them all. */
export const deluxeRoom = (fields: Partial<RoomType> = {}) =>
  roomType({
    id: 'type-deluxe',
    name: 'Deluxe Room',
    slug: 'deluxe-room',
    description: 'Two windows.',
    bedType: 'king',
    bedConfiguration: '1 King',
    maxAdults: 3,
    maxChildren: 2,
    totalUnits: 4,
    attributes: { tagline: 'Wake up to the garden', amenities: ['Garden View'] },
    ...fields,
  });

export function room(fields: Partial<Room> & Pick<Room, 'id' | 'roomNumber' | 'roomTypeId'>): Room {
  return { floor: null, status: 'active', ...fields };
}

export interface PropertyInventory {
  rooms: Room[];
  roomTypes: RoomType[];
}

/** What the fake service holds; `rooms` and `roomTypes` are those of the property the test signed in to. */
export interface Inventory extends ServiceLog, PropertyInventory {
  inventoryOf: (propertyId: string) => PropertyInventory;
}

let counter = 0;
export const nextId = (prefix: string) => `${prefix}-${(counter += 1)}`;

/**
 * The service's rooms and room types, held in memory and answered at the
 * network layer; every request is recorded. A test overrides one answer with
 * server.use(...) after calling this.
 */
export function fakeInventory(
  start: Partial<PropertyInventory> & { elsewhere?: Record<string, Partial<PropertyInventory>> } = {},
  log: ServiceLog = newLog(),
): Inventory {
  const held = (data: Partial<PropertyInventory> = {}): PropertyInventory => ({
    rooms: structuredClone(data.rooms ?? []),
    roomTypes: structuredClone(data.roomTypes ?? []),
  });
  const elsewhere = Object.fromEntries(Object.entries(start.elsewhere ?? {}).map(([id, data]) => [id, held(data)]));
  const stores = perProperty(held(start), elsewhere, held);
  // The log object itself is shared, so a test reading calls or setting
  // listDelay sees and steers every fake that writes to it.
  const inventory = Object.defineProperties(log, {
    inventoryOf: { value: stores.of },
    rooms: { get: () => stores.home().rooms },
    roomTypes: { get: () => stores.home().roomTypes },
  }) as Inventory;
  const { record, answer, ok, missing } = recorder(inventory);

  const typeOf = (here: PropertyInventory, id: unknown) => here.roomTypes.find((type) => type.id === id);

  server.use(
    http.get(`${API}/admin/rooms`, async ({ request }) => {
      const { url, path } = await record(request);
      const here = stores.forRequest(url);
      const typeId = url.searchParams.get('roomTypeId');
      const status = url.searchParams.get('status');
      const rooms = here.rooms.filter((r) => (!typeId || r.roomTypeId === typeId) && (!status || r.status === status));
      return answer(path, rooms);
    }),
    http.post(`${API}/admin/rooms`, async ({ request }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const created = { id: nextId('room'), ...(body as object), status: 'active' } as Room;
      here.rooms.push(created);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/rooms/:id/status`, async ({ request, params }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const target = here.rooms.find((r) => r.id === params.id);
      if (!target) return missing();
      target.status = body.status as Room['status'];
      return ok(target);
    }),
    http.delete(`${API}/admin/rooms/:id`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      here.rooms = here.rooms.filter((r) => r.id !== params.id);
      return ok();
    }),
    http.get(`${API}/admin/room-types`, async ({ request }) => {
      const { url, path } = await record(request);
      const here = stores.forRequest(url);
      const pageSize = Number(url.searchParams.get('pageSize') ?? 20);
      return answer(path, here.roomTypes.slice(0, pageSize), {
        meta: { total: here.roomTypes.length, pageSize },
      });
    }),
    http.get(`${API}/admin/room-types/:id`, async ({ request, params }) => {
      const { path, url } = await record(request);
      const here = stores.forRequest(url);
      const type = typeOf(here, params.id);
      return type ? answer(path, type) : missing();
    }),
    http.post(`${API}/admin/room-types`, async ({ request }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const created = roomType({ ...(body as Partial<RoomType>), id: nextId('type'), name: String(body.name) });
      here.roomTypes.push(created);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/room-types/:id`, async ({ request, params }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const type = typeOf(here, params.id);
      if (!type) return missing();
      Object.assign(type, body);
      return ok(type);
    }),
    http.delete(`${API}/admin/room-types/:id`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      const type = typeOf(here, params.id);
      if (!type) return missing();
      type.isActive = false;
      return ok();
    }),
    http.post(`${API}/admin/media/upload`, async ({ request }) => {
      await record(request);
      return ok({ url: `http://localhost:4000/media/${nextId('file')}.png` }, 201);
    }),
    http.post(`${API}/admin/room-types/:id/images`, async ({ request, params }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const type = typeOf(here, params.id);
      if (!type) return missing();
      const image = { id: nextId('image'), url: String(body.url), isCover: body.isCover === true };
      type.images.push(image);
      return ok(image, 201);
    }),
    http.patch(`${API}/admin/room-types/:id/images/:imageId`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      const type = typeOf(here, params.id);
      if (!type?.images.some((image) => image.id === params.imageId)) return missing();
      for (const image of type.images) image.isCover = image.id === params.imageId;
      return ok();
    }),
    http.delete(`${API}/admin/room-types/:id/images/:imageId`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      const type = typeOf(here, params.id);
      if (!type) return missing();
      type.images = type.images.filter((image) => image.id !== params.imageId);
      return ok();
    }),
  );
  return inventory;
}

export { refusal } from './serviceLog';
