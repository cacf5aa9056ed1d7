// The content page in the desktop app: an offer created, switched off and
// deleted after the webview's confirm; an event type with an uploaded cover;
// a gallery image uploaded to "dining" and deleted after declining once.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { callApi } from '../../lib/api.mjs';
import { PIXEL_PNG } from '../../lib/page-api.mjs';
import { suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, gone, click, type, choose, answerDialog, storedAuth } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices, findOpenedDialog, retype } from '../lib/pages.mjs';

const site = stack('main');

describe('content in the desktop app', () => {
  const handle = useDesktop('content');
  let user;
  let image;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
    image = path.join(os.tmpdir(), `content-${suffix()}.png`);
    await writeFile(image, Buffer.from(PIXEL_PNG.base64, 'base64'));
  });

  it('keeps offers, event types and the gallery', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    await openFromNavigation(driver, 'Content', '/content');
    await find(driver, 'heading', 'Content');

    const title = `Midweek Escape ${tag}`;
    const code = `MW${tag}`.toUpperCase();
    await click(driver, 'button', 'New Offer');
    let dialog = await findOpenedDialog(driver, 'New Offer');
    await type(driver, 'Title', title, { within: dialog });
    await type(driver, 'Description', 'Two nights for the price of one.', { within: dialog });
    await retype(driver, 'Discount value', '15', { within: dialog });
    await type(driver, 'Promo code (optional)', code, { within: dialog });
    await click(driver, 'button', 'Create Offer', { within: dialog });
    await find(driver, 'text', 'Offer created.');
    await gone(driver, 'dialog', 'New Offer');
    const card = await find(driver, 'article', title);
    await find(driver, 'text', '15% off', { within: card });
    await find(driver, 'text', `Code: ${code}`, { within: card });
    await click(driver, 'button', 'Deactivate', { within: card });
    await find(driver, 'text', 'inactive', { within: card });
    await screenshot(driver, 'desktop-content-1-offers');
    await click(driver, 'button', 'Delete', { within: card });
    assert.equal(await answerDialog(driver, true), `Delete "${title}"?`);
    await gone(driver, 'article', title);
    const offers = (await callApi(site, 'GET', '/admin/offers?pageSize=100', { token })).body.data;
    assert.ok(!offers.some((offer) => offer.title === title));

    const event = `Garden Wéddings ${tag}`;
    await click(driver, 'button', 'Event Types');
    await click(driver, 'button', 'New Event Type');
    dialog = await findOpenedDialog(driver, 'New Event Type');
    await type(driver, 'Title', event, { within: dialog });
    await type(driver, 'Capacity', 'Up to 300 guests', { within: dialog });
    // The picker is the button's hidden file input; the driver hands it the file.
    await dialog.findElement(By.css('input[type="file"]')).sendKeys(image);
    await find(driver, 'button', 'Replace Image', { within: dialog });
    await click(driver, 'button', 'Create', { within: dialog });
    await find(driver, 'text', 'Event type created.');
    await gone(driver, 'dialog', 'New Event Type');
    await find(driver, 'article', event);
    const made = (await callApi(site, 'GET', '/admin/event-types', { token })).body.data.find((t) => t.title === event);
    assert.equal(made.slug, `garden-weddings-${tag}`);
    assert.ok(made.imageUrl.includes('/media/'), made.imageUrl);
    await screenshot(driver, 'desktop-content-2-event-types');

    await click(driver, 'button', 'Gallery');
    await choose(driver, 'Upload category', 'dining');
    const before = new Set((await callApi(site, 'GET', '/admin/gallery', { token })).body.data.map((each) => each.id));
    await driver.findElement(By.css('input[type="file"]')).sendKeys(image);
    await find(driver, 'text', 'Image uploaded.');
    const added = (await callApi(site, 'GET', '/admin/gallery?category=dining', { token })).body.data.filter(
      (each) => !before.has(each.id),
    );
    assert.equal(added.length, 1);
    const figure = await find(driver, 'figure', added[0].imageUrl);
    await find(driver, 'text', 'dining', { within: figure });
    await screenshot(driver, 'desktop-content-3-gallery');
    await click(driver, 'button', 'Delete', { within: figure });
    assert.equal(await answerDialog(driver, false), 'Delete this image?');
    await find(driver, 'figure', added[0].imageUrl);
    await click(driver, 'button', 'Delete', { within: figure });
    assert.equal(await answerDialog(driver, true), 'Delete this image?');
    await gone(driver, 'figure', added[0].imageUrl);
    const left = (await callApi(site, 'GET', '/admin/gallery', { token })).body.data;
    assert.ok(!left.some((each) => each.id === added[0].id));
  });
});
