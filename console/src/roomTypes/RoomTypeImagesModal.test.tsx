import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { renderApp, settleRequests } from '../test/renderApp';
import { fakeInventory, refusal, roomType, signInAs, WILLOWMERE } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { THUMB_PLACEHOLDER } from './images';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

const url = (id: string) => `http://localhost:4000/media/${id}.png`;
const SUITE = roomType({
  id: 'type-suite',
  name: 'Garden Suite',
  images: [
    { id: 'img-1', url: url('img-1'), isCover: false },
    { id: 'img-2', url: url('img-2'), isCover: true },
  ],
});
const EMPTY = roomType({ id: 'type-empty', name: 'Empty Room' });
const png = () => new File([new Uint8Array([137, 80, 78, 71])], 'garden.png', { type: 'image/png' });

async function openImages(name: string) {
  renderApp('/room-types');
  const card = within(await screen.findByRole('article', { name }));
  await user.click(card.getByRole('button', { name: 'Manage images' }));
  return within(await screen.findByRole('dialog', { name: `Images - ${name}` }));
}

const picker = () => document.querySelector<HTMLInputElement>('input[type="file"]')!;
const tiles = (dialog: ReturnType<typeof within>) => dialog.queryAllByRole('figure');
const coverOf = (dialog: ReturnType<typeof within>) =>
  tiles(dialog)
    .filter((tile: HTMLElement) => within(tile).queryByText('Cover'))
    .map((tile: HTMLElement) => tile.getAttribute('aria-label'));
const changes = (inventory: ReturnType<typeof fakeInventory>) => inventory.calls.filter((c) => c.method !== 'GET');

beforeEach(() => signInAs('superadmin', WILLOWMERE));
afterEach(() => vi.restoreAllMocks());

it('reads the type on its own and shows its images in order, the cover marked', async () => {
  const inventory = fakeInventory({ roomTypes: [SUITE] });
  const dialog = await openImages('Garden Suite');
  expect(tiles(dialog).map((tile: HTMLElement) => tile.getAttribute('aria-label'))).toEqual([
    url('img-1'),
    url('img-2'),
  ]);
  expect(coverOf(dialog)).toEqual([url('img-2')]);
  expect(within(tiles(dialog)[0]).getByRole('button', { name: 'Set as cover' })).toBeInTheDocument();
  expect(inventory.calls.filter((c) => c.path === '/admin/room-types/type-suite')).toEqual([
    { method: 'GET', path: '/admin/room-types/type-suite', search: `?propertyId=${WILLOWMERE}` },
  ]);
});

it('shows only a loader, titled "Images", while the type loads and after its read failed', async () => {
  fakeInventory({ roomTypes: [SUITE] });
  let answerRead = () => {};
  const held = new Promise<void>((resolve) => (answerRead = resolve));
  server.use(
    http.get(`${API}/admin/room-types/:id`, async () => {
      await held;
      return refusal('Room type not found', 404);
    }),
  );
  const { queryClient } = renderApp('/room-types');
  const card = within(await screen.findByRole('article', { name: 'Garden Suite' }));
  await user.click(card.getByRole('button', { name: 'Manage images' }));
  const element = await screen.findByRole('dialog', { name: 'Images' });
  const dialog = within(element);
  const onlyTheLoader = () => {
    expect(element.querySelector('.mantine-Loader-root')).toBeInTheDocument();
    expect(dialog.queryByRole('button', { name: 'Upload Image' })).not.toBeInTheDocument();
    expect(dialog.queryByText('No images yet - upload one below.')).not.toBeInTheDocument();
    expect(tiles(dialog)).toEqual([]);
  };
  onlyTheLoader();
  answerRead();
  const read = () => queryClient.getQueryCache().find({ queryKey: ['roomType', WILLOWMERE, SUITE.id] });
  // Waits for the read to have failed, not for a time.
  await waitFor(() => expect(read()?.state.status).toBe('error'));
  onlyTheLoader();
  expect(screen.getByRole('dialog', { name: 'Images' })).toBe(element);
});

it('shows the small placeholder for a picture that cannot be loaded', async () => {
  fakeInventory({ roomTypes: [SUITE] });
  const dialog = await openImages('Garden Suite');
  const picture = within(tiles(dialog)[0]).getByRole('img');
  fireEvent.error(picture);
  expect(within(tiles(dialog)[0]).getByRole('img')).toHaveAttribute('src', THUMB_PLACEHOLDER);
});

it('uploads, attaches the stored address as a non-cover image and reports it', async () => {
  const inventory = fakeInventory({ roomTypes: [EMPTY] });
  const shown = recordNotifications();
  const dialog = await openImages('Empty Room');
  expect(dialog.getByText('No images yet - upload one below.')).toBeInTheDocument();
  expect(picker()).toHaveAttribute('accept', 'image/jpeg,image/png,image/webp');
  await user.upload(picker(), png());
  await waitFor(() => expect(tiles(dialog)).toHaveLength(1));
  const [upload, attach] = changes(inventory);
  expect(upload).toEqual({ method: 'POST', path: '/admin/media/upload', search: `?propertyId=${WILLOWMERE}` });
  const stored = inventory.roomTypes[0].images[0].url;
  expect(attach).toEqual({
    method: 'POST',
    path: '/admin/room-types/type-empty/images',
    search: `?propertyId=${WILLOWMERE}`,
    body: { url: stored, isCover: false },
  });
  expect(shown).toEqual([{ message: 'Image uploaded.', color: 'green', autoClose: undefined, position: undefined }]);
  // Not the cover, though it stands for the type as its only image.
  expect(coverOf(dialog)).toEqual([]);
  expect(picker().files).toHaveLength(0);
});

it('attaches a late upload to the type it was picked for, whichever dialog is open when it lands', async () => {
  const inventory = fakeInventory({ roomTypes: [SUITE, EMPTY] });
  const shown = recordNotifications();
  let answerUpload = () => {};
  const uploaded = new Promise<void>((resolve) => (answerUpload = resolve));
  // Held, then handed on to the fake service.
  server.use(http.post(`${API}/admin/media/upload`, () => uploaded.then(() => undefined)));
  const first = await openImages('Empty Room');
  await user.upload(picker(), png());
  expect(first.getByRole('button', { name: 'Upload Image' })).toHaveAttribute('data-loading');
  await user.keyboard('{Escape}');
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());

  const card = within(screen.getByRole('article', { name: 'Garden Suite' }));
  await user.click(card.getByRole('button', { name: 'Manage images' }));
  const second = within(await screen.findByRole('dialog', { name: 'Images - Garden Suite' }));
  // The one upload is still pending: no second one starts meanwhile.
  expect(second.getByRole('button', { name: 'Upload Image' })).toHaveAttribute('data-loading');
  answerUpload();
  await waitFor(() => expect(shown.map((each) => each.message)).toEqual(['Image uploaded.']));
  expect(changes(inventory).map((call) => call.path)).toEqual([
    '/admin/media/upload',
    '/admin/room-types/type-empty/images',
  ]);
  await settleRequests();
  expect(tiles(second)).toHaveLength(2);
  expect(second.getByRole('button', { name: 'Upload Image' })).not.toHaveAttribute('data-loading');
});

it('attaches nothing when the upload is refused', async () => {
  const inventory = fakeInventory({ roomTypes: [EMPTY] });
  const refused = vi.fn(() => refusal('File too large', 413));
  server.use(http.post(`${API}/admin/media/upload`, refused));
  const shown = recordNotifications();
  const dialog = await openImages('Empty Room');
  await user.upload(picker(), png());
  await waitFor(() =>
    expect(shown).toEqual([{ message: 'File too large', color: 'red', autoClose: undefined, position: undefined }]),
  );
  expect(refused).toHaveBeenCalledTimes(1);
  expect(changes(inventory)).toEqual([]);
  expect(dialog.getByText('No images yet - upload one below.')).toBeInTheDocument();
});

it('makes another image the cover and deletes one, without asking or reporting', async () => {
  const inventory = fakeInventory({ roomTypes: [SUITE] });
  const confirm = vi.spyOn(window, 'confirm');
  const shown = recordNotifications();
  const dialog = await openImages('Garden Suite');
  await user.click(within(tiles(dialog)[0]).getByRole('button', { name: 'Set as cover' }));
  await waitFor(() => expect(coverOf(dialog)).toEqual([url('img-1')]));
  await user.click(within(tiles(dialog)[1]).getByRole('button', { name: 'Delete' }));
  await waitFor(() => expect(tiles(dialog)).toHaveLength(1));
  expect(changes(inventory)).toEqual([
    {
      method: 'PATCH',
      path: '/admin/room-types/type-suite/images/img-1',
      search: `?propertyId=${WILLOWMERE}`,
      body: { isCover: true },
    },
    { method: 'DELETE', path: '/admin/room-types/type-suite/images/img-2', search: `?propertyId=${WILLOWMERE}` },
  ]);
  expect(confirm).not.toHaveBeenCalled();
  expect(shown).toEqual([]);
});

it.each([
  ['set-cover', 'patch' as const, 0, 'Set as cover'],
  ['delete', 'delete' as const, 1, 'Delete'],
])('shows nothing when a %s is refused and keeps the images', async (_name, method, tile, button) => {
  fakeInventory({ roomTypes: [SUITE] });
  const refused = vi.fn(() => refusal('Image not found', 404));
  server.use(http[method](`${API}/admin/room-types/:id/images/:imageId`, refused));
  const shown = recordNotifications();
  const dialog = await openImages('Garden Suite');
  await user.click(within(tiles(dialog)[tile]).getByRole('button', { name: button }));
  await waitFor(() => expect(refused).toHaveBeenCalledTimes(1));
  await settleRequests();
  expect(shown).toEqual([]);
  expect(tiles(dialog)).toHaveLength(2);
  expect(coverOf(dialog)).toEqual([url('img-2')]);
});

it('refreshes the card once a cover is chosen in the manager', async () => {
  fakeInventory({ roomTypes: [SUITE] });
  const dialog = await openImages('Garden Suite');
  await user.click(within(tiles(dialog)[0]).getByRole('button', { name: 'Set as cover' }));
  await waitFor(() => expect(coverOf(dialog)).toEqual([url('img-1')]));
  await user.keyboard('{Escape}');
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  const card = within(screen.getByRole('article', { name: 'Garden Suite' }));
  await waitFor(() => expect(card.getByRole('img')).toHaveAttribute('src', url('img-1')));
});
