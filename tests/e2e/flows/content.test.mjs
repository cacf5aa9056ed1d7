// A staff user keeps what the public site shows: creates an offer and
// switches it off; creates two event types (one without a slug, which the
// service makes) and swaps them; uploads two gallery images, filters by
// category and swaps them.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';
import { PIXEL_PNG, uploadFromPage } from '../lib/page-api.mjs';
import { callApi } from '../lib/api.mjs';
import { choose, suffix, tokenOf } from '../lib/inventory.mjs';
import { assertWhole, atWidth, longWord } from '../lib/geometry.mjs';

const site = stack('main');
const png = (name) => ({ name, mimeType: PIXEL_PNG.type, buffer: Buffer.from(PIXEL_PNG.base64, 'base64') });

describe('content page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
  });

  async function openContent() {
    const opened = await openSignedInPage(handle.browser, site, user);
    await opened.page.goto('/content');
    await opened.page.getByRole('heading', { name: 'Content', exact: true }).waitFor();
    return { ...opened, token: await tokenOf(opened.page) };
  }

  it('creates an offer and switches it off', async () => {
    const { context, page, token } = await openContent();
    const title = `Midweek Escape ${suffix()}`;
    const code = `MW${suffix()}`.toUpperCase();
    await page.getByRole('button', { name: 'New Offer' }).click();
    const dialog = page.getByRole('dialog', { name: 'New Offer' });
    await dialog.getByRole('textbox', { name: 'Title' }).fill(title);
    await dialog.getByRole('textbox', { name: 'Description' }).fill('Two nights for the price of one.');
    await dialog.getByRole('textbox', { name: 'Discount value' }).fill('15');
    await dialog.getByRole('textbox', { name: 'Promo code (optional)' }).fill(code);
    await dialog.getByRole('button', { name: 'Create Offer' }).click();
    await page.getByText('Offer created.', { exact: true }).waitFor();
    await dialog.waitFor({ state: 'hidden' });

    const card = page.getByRole('article', { name: title });
    await card.getByText('15% off', { exact: true }).waitFor();
    await card.getByText(`Code: ${code}`, { exact: true }).waitFor();
    await card.getByText('active', { exact: true }).waitFor();
    await card.getByRole('button', { name: 'Deactivate' }).click();
    await card.getByRole('button', { name: 'Activate' }).waitFor();
    await card.getByText('inactive', { exact: true }).waitFor();
    const stored = (await callApi(site, 'GET', '/admin/offers?pageSize=100', { token })).body.data.find(
      (offer) => offer.title === title,
    );
    assert.equal(stored.isActive, false);
    assert.equal(stored.code, code);
    await screenshot(page, 'content-1-offers');
    await context.close();
  });

  it('creates two event types, one with a made slug, and swaps them', async () => {
    const { context, page, token } = await openContent();
    const tag = suffix();
    const [first, second] = [`Garden Wéddings ${tag}`, `Board Meetings ${tag}`];
    await page.getByRole('tab', { name: 'Event Types' }).click();
    for (const [title, slug] of [
      [first, ''],
      [second, `board-${tag}`],
    ]) {
      await page.getByRole('button', { name: 'New Event Type' }).click();
      const dialog = page.getByRole('dialog', { name: 'New Event Type' });
      await dialog.getByRole('textbox', { name: 'Title' }).fill(title);
      await dialog.getByRole('textbox', { name: 'Capacity' }).fill('Up to 300 guests');
      await dialog.getByRole('textbox', { name: 'URL slug (optional)' }).fill(slug);
      if (slug === '') {
        await dialog.locator('input[type="file"]').setInputFiles(png('cover.png'));
        await dialog.getByRole('button', { name: 'Replace Image' }).waitFor();
      }
      await dialog.getByRole('button', { name: 'Create', exact: true }).click();
      await page.getByText('Event type created.', { exact: true }).first().waitFor();
      await dialog.waitFor({ state: 'hidden' });
      await page.getByRole('article', { name: title }).waitFor();
    }
    const listed = async () =>
      (await callApi(site, 'GET', '/admin/event-types', { token })).body.data.filter((t) => t.title.endsWith(tag));
    const made = await listed();
    assert.deepEqual(
      made.map((t) => [t.title, t.slug]),
      [
        [first, `garden-weddings-${tag}`],
        [second, `board-${tag}`],
      ],
    );
    assert.ok(made[0].imageUrl.includes('/media/'), made[0].imageUrl);

    // Ours are the last two: moving the first down swaps them.
    await page.getByRole('article', { name: first }).getByRole('button', { name: 'Move down' }).click();
    await page.waitForFunction(
      ([a, b]) => {
        const titles = [...document.querySelectorAll('article')].map((el) => el.getAttribute('aria-label'));
        return titles.indexOf(b) >= 0 && titles.indexOf(b) < titles.indexOf(a);
      },
      [first, second],
    );
    assert.deepEqual(
      (await listed()).map((t) => t.title),
      [second, first],
    );
    await screenshot(page, 'content-2-event-types');
    await context.close();
  });

  it('uploads two gallery images, filters by category and swaps them', async () => {
    const { context, page, token } = await openContent();
    await page.getByRole('tab', { name: 'Gallery' }).click();
    const panel = page.getByRole('tabpanel', { name: 'Gallery' });
    const gallery = async (category) =>
      (await callApi(site, 'GET', `/admin/gallery${category ? `?category=${category}` : ''}`, { token })).body.data;
    const before = new Set((await gallery()).map((image) => image.id));

    await choose(page, panel, 'Upload category', 'dining');
    const picker = panel.locator('input[type="file"]');
    for (const [index, name] of ['lunch.png', 'dinner.png'].entries()) {
      await picker.setInputFiles(png(name));
      // The whole gallery is shown: one card more for each upload.
      await page.waitForFunction(
        (count) => document.querySelectorAll('figure').length >= count,
        before.size + index + 1,
      );
    }
    await page.getByText('Image uploaded.', { exact: true }).first().waitFor();
    const dining = (await gallery('dining')).filter((image) => !before.has(image.id));
    assert.equal(dining.length, 2);
    const [lunch, dinner] = dining.map((image) => image.imageUrl);
    await panel.getByRole('figure', { name: dinner }).waitFor();

    // Filtered on "exterior", the dining images are not shown; on "dining" they are.
    await choose(page, panel, 'Filter by category', 'exterior');
    await panel.getByRole('figure', { name: lunch }).waitFor({ state: 'detached' });
    await choose(page, panel, 'Filter by category', 'dining');
    const lunchCard = panel.getByRole('figure', { name: lunch });
    await lunchCard.getByText('dining', { exact: true }).waitFor();

    await lunchCard.getByRole('button', { name: 'Move down' }).click();
    await page.waitForFunction(
      ([a, b]) => {
        const urls = [...document.querySelectorAll('figure')].map((el) => el.getAttribute('aria-label'));
        return urls.indexOf(b) >= 0 && urls.indexOf(b) < urls.indexOf(a);
      },
      [lunch, dinner],
    );
    const order = (await gallery('dining'))
      .map((image) => image.imageUrl)
      .filter((url) => url === lunch || url === dinner);
    assert.deepEqual(order, [dinner, lunch]);
    await screenshot(page, 'content-3-gallery');
    await context.close();
  });

  it('keeps the cards’ badges and controls in sight around 200-letter titles at 1024 and 768 px', async () => {
    const { context, page, token } = await openContent();
    const tag = suffix();
    const title = longWord(200, tag);
    const made = [
      [
        '/admin/offers',
        { title, description: title, discountType: 'percentage', discountValue: 15, code: `LONG${tag}`.toUpperCase() },
      ],
      [
        '/admin/event-types',
        { title, description: title, icon: '', capacity: '', slug: `long-${tag}`, imageUrl: '', sortOrder: 0 },
      ],
    ];
    for (const [path, body] of made) {
      const answer = await callApi(site, 'POST', path, { token, body });
      assert.equal(answer.body?.success, true, JSON.stringify(answer.body));
    }
    const upload = await uploadFromPage(page, site, '/admin/media/upload', { token, file: PIXEL_PNG });
    assert.equal(upload.body?.success, true, JSON.stringify(upload.body));
    const imageUrl = upload.body.data.url;
    const image = await callApi(site, 'POST', '/admin/gallery', { token, body: { category: 'events', imageUrl } });
    assert.equal(image.body?.success, true, JSON.stringify(image.body));
    await page.reload();

    for (const [tab, card] of [
      ['Offers', page.getByRole('article', { name: title })],
      ['Event Types', page.getByRole('article', { name: title })],
      ['Gallery', page.getByRole('figure', { name: imageUrl })],
    ]) {
      await page.getByRole('tab', { name: tab }).click();
      await card.waitFor();
      for (const width of [1024, 768]) {
        await atWidth(page, width);
        await assertWhole(card, card, `in the ${tab} tab at ${width} px`);
        await screenshot(page, `content-4-${tab.replace(' ', '-').toLowerCase()}-${width}`);
      }
      await atWidth(page, 1440);
    }
    await context.close();
  });
});
