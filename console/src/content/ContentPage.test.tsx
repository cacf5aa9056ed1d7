import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { signInAs } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { API, server } from '../test/server';
import { newLog, recorder, refusal } from '../test/serviceLog';
import type { ReorderItem } from '../shared/swapSortOrder';
import type { EventType, GalleryCategory, GalleryImage, Offer } from './api';

const user = userEvent.setup({ delay: null });

const OFFERS: Offer[] = [
  {
    id: 'offer-1',
    title: 'Midweek Escape',
    description: 'Two nights',
    discountType: 'percentage',
    discountValue: 15,
    code: 'MIDWEEK20',
    isActive: true,
  },
  {
    id: 'offer-2',
    title: 'Long Stay',
    description: '',
    discountType: 'fixed_amount',
    discountValue: 500,
    code: '',
    isActive: false,
  },
];
const EVENT_TYPES: EventType[] = ['Weddings', 'Conferences', 'Banquets'].map((title, i) => ({
  id: `event-${i}`,
  title,
  description: '',
  imageUrl: '',
}));

/** Lists answered from memory; every change is refused, so only its reporting shows. */
function refusingService() {
  const log = newLog();
  const { record, answer } = recorder(log);
  server.use(
    http.get(`${API}/admin/offers`, async ({ request }) => {
      const { path } = await record(request);
      return answer(path, OFFERS, { meta: { total: OFFERS.length, pageSize: 100 } });
    }),
    http.get(`${API}/admin/event-types`, async ({ request }) => answer((await record(request)).path, EVENT_TYPES)),
    http.get(`${API}/admin/gallery`, async ({ request }) => answer((await record(request)).path, [])),
    http.all(`${API}/admin/*`, async ({ request }) => {
      await record(request);
      return refusal('The service said no.', 409);
    }),
  );
  return log;
}

/**
 * The gallery as the service keeps it: one list in its order, read whole or by
 * category; uploads, new records, moves and deletions change it.
 */
function fakeGallery(images: GalleryImage[]) {
  const log = refusingService();
  const { record, answer, ok } = recorder(log);
  let gallery = [...images];
  let uploads = 0;
  server.use(
    http.get(`${API}/admin/gallery`, async ({ request }) => {
      const { url, path } = await record(request);
      const category = url.searchParams.get('category');
      return answer(
        path,
        gallery.filter((image) => !category || image.category === category),
      );
    }),
    http.post(`${API}/admin/media/upload`, async ({ request }) => {
      await record(request);
      return ok({ url: `http://localhost:4000/media/upload-${++uploads}.png` }, 201);
    }),
    http.post(`${API}/admin/gallery`, async ({ request }) => {
      const { body } = await record(request);
      gallery.push({
        id: `new-${uploads}`,
        category: body.category as GalleryCategory,
        imageUrl: String(body.imageUrl),
      });
      return ok(null, 201);
    }),
    http.patch(`${API}/admin/gallery/reorder`, async ({ request }) => {
      const { body } = await record(request);
      // The two rows trade places in the whole list, as the service keeps it.
      const [a, b] = (body.items as ReorderItem[]).map((item) => gallery.findIndex((image) => image.id === item.id));
      [gallery[a], gallery[b]] = [gallery[b], gallery[a]];
      return ok();
    }),
    http.delete(`${API}/admin/gallery/:id`, async ({ request, params }) => {
      await record(request);
      gallery = gallery.filter((image) => image.id !== params.id);
      return ok();
    }),
  );
  return log;
}

async function openContent() {
  renderApp('/content');
  await screen.findByRole('heading', { name: 'Content' });
}

async function choose(label: string, option: string) {
  await user.click(screen.getByRole('textbox', { name: label }));
  await user.click(await screen.findByRole('option', { name: option }));
}

const png = () => new File([new Uint8Array([137, 80, 78, 71])], 'terrace.png', { type: 'image/png' });
const image = (id: string, category: GalleryCategory, caption?: string): GalleryImage => ({
  id,
  category,
  imageUrl: `http://localhost:4000/media/${id}.png`,
  ...(caption ? { caption } : {}),
});
/** The images on the grid, by the name of their file. */
const images = () =>
  screen.queryAllByRole('figure').map((figure) => /media\/(.+)\.png$/.exec(figure.getAttribute('aria-label')!)![1]);
const imageCard = (id: string) => within(screen.getByRole('figure', { name: `http://localhost:4000/media/${id}.png` }));

describe('ContentPage', () => {
  beforeEach(() => signInAs('admin'));
  afterEach(() => vi.restoreAllMocks());

  it('shows each offer with its discount text and only a code that is set', async () => {
    refusingService();
    await openContent();
    const midweek = await screen.findByRole('article', { name: 'Midweek Escape' });
    expect(within(midweek).getByText('15% off')).toBeInTheDocument();
    expect(within(midweek).getByText(/^Code:/)).toHaveTextContent(/^Code: MIDWEEK20$/);
    expect(within(midweek).getByText('active')).toBeInTheDocument();
    const longStay = screen.getByRole('article', { name: 'Long Stay' });
    expect(within(longStay).getByText('500 off')).toBeInTheDocument();
    expect(within(longStay).queryByText(/^Code:/)).toBeNull();
    expect(within(longStay).getByRole('button', { name: 'Activate' })).toBeInTheDocument();
  });

  it('reports a failed switch in red and a failed deletion not at all', async () => {
    const log = refusingService();
    const shown = recordNotifications();
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await openContent();
    const midweek = await screen.findByRole('article', { name: 'Midweek Escape' });

    await user.click(within(midweek).getByRole('button', { name: 'Deactivate' }));
    await waitFor(() =>
      expect(shown).toEqual([expect.objectContaining({ color: 'red', message: 'The service said no.' })]),
    );
    expect(log.calls.at(-1)).toMatchObject({
      method: 'PATCH',
      path: '/admin/offers/offer-1',
      body: { isActive: false },
    });

    await user.click(within(midweek).getByRole('button', { name: 'Delete' }));
    expect(window.confirm).toHaveBeenLastCalledWith('Delete "Midweek Escape"?');
    await settleRequests();
    expect(log.calls.some((call) => call.method === 'DELETE' && call.path === '/admin/offers/offer-1')).toBe(true);
    expect(shown).toHaveLength(1);
  });

  it('moves event types by a two-row swap and deletes them without a word', async () => {
    const log = refusingService();
    const shown = recordNotifications();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await openContent();
    await user.click(screen.getByRole('tab', { name: 'Event Types' }));
    const cards = await screen.findAllByRole('article');
    expect(within(cards[0]).getByRole('button', { name: 'Move up' })).toBeDisabled();
    expect(within(cards[2]).getByRole('button', { name: 'Move down' })).toBeDisabled();

    await user.click(within(cards[1]).getByRole('button', { name: 'Move down' }));
    await settleRequests();
    const reorder = log.calls.filter((call) => call.path === '/admin/event-types/reorder');
    expect(reorder).toEqual([
      expect.objectContaining({
        method: 'PATCH',
        body: {
          items: [
            { id: 'event-1', sortOrder: 2 },
            { id: 'event-2', sortOrder: 1 },
          ],
        },
      }),
    ]);

    await user.click(within(cards[0]).getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenLastCalledWith('Deactivate "Weddings"?');
    confirm.mockReturnValue(true);
    await user.click(within(cards[0]).getByRole('button', { name: 'Delete' }));
    await settleRequests();
    expect(log.calls.filter((call) => call.method === 'DELETE').map((call) => call.path)).toEqual([
      '/admin/event-types/event-0',
    ]);
    expect(shown).toEqual([]);
  });

  it('holds "Create" while the cover uploads, so the cover lands in the form it was picked for', async () => {
    const log = refusingService();
    const { record, ok } = recorder(log);
    let answerUpload = () => {};
    const uploaded = new Promise<void>((resolve) => (answerUpload = resolve));
    const cover = 'http://localhost:4000/media/cover.png';
    server.use(
      http.post(`${API}/admin/media/upload`, async ({ request }) => {
        await record(request);
        await uploaded;
        return ok({ url: cover }, 201);
      }),
      http.post(`${API}/admin/event-types`, async ({ request }) => {
        await record(request);
        return ok(null, 201);
      }),
    );
    const created = () => log.calls.filter((call) => call.method === 'POST' && call.path === '/admin/event-types');
    await openContent();
    await user.click(screen.getByRole('tab', { name: 'Event Types' }));
    await user.click(await screen.findByRole('button', { name: 'New Event Type' }));
    const dialog = within(await screen.findByRole('dialog', { name: 'New Event Type' }));
    await user.type(dialog.getByRole('textbox', { name: 'Title' }), 'Weddings');
    const png = new File([new Uint8Array([137, 80, 78, 71])], 'cover.png', { type: 'image/png' });
    await user.upload(document.querySelector<HTMLInputElement>('input[type="file"]')!, png);
    await waitFor(() => expect(log.calls.some((call) => call.path === '/admin/media/upload')).toBe(true));

    // Neither the button nor Enter creates the type while its cover is on its way.
    const createButton = dialog.getByRole('button', { name: 'Create' });
    expect(createButton).toHaveAttribute('data-loading');
    await user.click(createButton);
    await user.type(dialog.getByRole('textbox', { name: 'Title' }), '{Enter}');
    await settleRequests();
    expect(created()).toEqual([]);

    answerUpload();
    expect(await dialog.findByRole('img', { name: 'Cover image' })).toHaveAttribute('src', cover);
    await waitFor(() => expect(createButton).not.toHaveAttribute('data-loading'));
    await user.click(createButton);
    await waitFor(() => expect(created()).toHaveLength(1));
    expect(created()[0].body).toMatchObject({ title: 'Weddings', imageUrl: cover });
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());

    // The next type starts without a cover.
    await user.click(screen.getByRole('button', { name: 'New Event Type' }));
    const next = within(await screen.findByRole('dialog', { name: 'New Event Type' }));
    expect(next.getByRole('button', { name: 'Upload Image' })).toBeInTheDocument();
    expect(next.queryByRole('img', { name: 'Cover image' })).not.toBeInTheDocument();
  });

  it('keeps "Upload" busy until a gallery upload settles, and files it under the category it was picked for', async () => {
    const log = refusingService();
    const { record, ok } = recorder(log);
    let answerUpload = () => {};
    const uploaded = new Promise<void>((resolve) => (answerUpload = resolve));
    server.use(
      http.post(`${API}/admin/media/upload`, async ({ request }) => {
        await record(request);
        await uploaded;
        return ok({ url: 'http://localhost:4000/media/terrace.png' }, 201);
      }),
      http.post(`${API}/admin/gallery`, async ({ request }) => {
        await record(request);
        return ok(null, 201);
      }),
    );
    await openContent();
    await user.click(screen.getByRole('tab', { name: 'Gallery' }));
    await screen.findByText('No images in this category yet.');
    const png = new File([new Uint8Array([137, 80, 78, 71])], 'terrace.png', { type: 'image/png' });
    await user.upload(document.querySelector<HTMLInputElement>('input[type="file"]')!, png);
    await waitFor(() => expect(log.calls.some((call) => call.path === '/admin/media/upload')).toBe(true));
    expect(screen.getByRole('button', { name: 'Upload' })).toHaveAttribute('data-loading');

    await user.click(screen.getByRole('textbox', { name: 'Upload category' }));
    await user.click(await screen.findByRole('option', { name: 'dining' }));
    answerUpload();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Upload' })).not.toHaveAttribute('data-loading'));
    expect(log.calls.filter((call) => call.method === 'POST' && call.path === '/admin/gallery')).toEqual([
      expect.objectContaining({ body: { category: 'rooms', imageUrl: 'http://localhost:4000/media/terrace.png' } }),
    ]);
  });

  it('sends a new offer untouched but for its title with the dialog defaults', async () => {
    const log = refusingService();
    await openContent();
    await user.click(screen.getByRole('button', { name: 'New Offer' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Offer' });
    await user.type(within(dialog).getByRole('textbox', { name: 'Title' }), ' Midweek ');
    await user.click(within(dialog).getByRole('button', { name: 'Create Offer' }));
    await waitFor(() => expect(log.calls.some((call) => call.method === 'POST')).toBe(true));
    expect(log.calls.find((call) => call.method === 'POST')?.body).toEqual({
      title: ' Midweek ',
      description: '',
      discountType: 'percentage',
      discountValue: 10,
      code: '',
    });
    // Refused: the dialog stays open with what was typed.
    expect(within(dialog).getByRole('textbox', { name: 'Title' })).toHaveValue(' Midweek ');
  });
  it('uploads to the upload category, moves within the list shown and deletes after its question, all quietly', async () => {
    const log = fakeGallery([
      image('g1', 'dining', 'Terrace'),
      image('g2', 'rooms'),
      image('g3', 'dining'),
      image('g4', 'dining'),
    ]);
    const shown = recordNotifications();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const reads = () => log.calls.filter((call) => call.path === '/admin/gallery' && call.method === 'GET');
    await openContent();
    await user.click(screen.getByRole('tab', { name: 'Gallery' }));
    await waitFor(() => expect(images()).toEqual(['g1', 'g2', 'g3', 'g4']));
    expect(imageCard('g1').getByText('Terrace')).toBeInTheDocument();
    expect(imageCard('g2').getByText('rooms')).toBeInTheDocument();

    await choose('Filter by category', 'dining');
    await waitFor(() => expect(images()).toEqual(['g1', 'g3', 'g4']));
    expect(reads().map((call) => call.search)).toEqual(['', '?category=dining']);

    // The middle one of the three shown goes down: places within the filtered list.
    await user.click(imageCard('g3').getByRole('button', { name: 'Move down' }));
    await waitFor(() => expect(images()).toEqual(['g1', 'g4', 'g3']));
    expect(log.calls.filter((call) => call.path === '/admin/gallery/reorder').map((call) => call.body)).toEqual([
      {
        items: [
          { id: 'g3', sortOrder: 2 },
          { id: 'g4', sortOrder: 1 },
        ],
      },
    ]);

    // Uploaded to "rooms", the upload picker's first choice, while "dining" is shown.
    await user.upload(document.querySelector<HTMLInputElement>('input[type="file"]')!, png());
    await waitFor(() => expect(shown.map((n) => [n.message, n.color])).toEqual([['Image uploaded.', 'green']]));
    expect(log.calls.filter((call) => call.method === 'POST').map(({ path, body }) => [path, body])).toEqual([
      ['/admin/media/upload', undefined],
      ['/admin/gallery', { category: 'rooms', imageUrl: 'http://localhost:4000/media/upload-1.png' }],
    ]);
    expect(images()).toEqual(['g1', 'g4', 'g3']);
    const filter = screen.getByRole('textbox', { name: 'Filter by category' });
    await user.click(filter.parentElement!.querySelector('button')!);
    await waitFor(() => expect(images()).toEqual(['g1', 'g2', 'g4', 'g3', 'upload-1']));
    expect(reads().at(-1)?.search).toBe('');

    await user.click(imageCard('g1').getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenLastCalledWith('Delete this image?');
    await settleRequests();
    expect(log.calls.some((call) => call.method === 'DELETE')).toBe(false);
    confirm.mockReturnValue(true);
    await user.click(imageCard('g1').getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(images()).toEqual(['g2', 'g4', 'g3', 'upload-1']));
    expect(log.calls.filter((call) => call.method === 'DELETE').map((call) => call.path)).toEqual([
      '/admin/gallery/g1',
    ]);
    expect(shown).toHaveLength(1);
  });
});

it.each(['Deactivate', 'Delete'])('sends an offer\'s "%s" once however fast it is pressed twice', async (button) => {
  signInAs('admin');
  const log = refusingService();
  vi.spyOn(window, 'confirm').mockReturnValue(true);
  await openContent();
  const midweek = await screen.findByRole('article', { name: 'Midweek Escape' });
  pressTwice(within(midweek).getByRole('button', { name: button }));
  const sent = () => log.calls.filter((c) => c.method !== 'GET' && c.path === '/admin/offers/offer-1');
  await waitFor(() => expect(sent()).toHaveLength(1));
  await settleRequests();
  expect(sent()).toHaveLength(1);
  vi.restoreAllMocks();
});
