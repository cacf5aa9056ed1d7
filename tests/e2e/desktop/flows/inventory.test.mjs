// A staff user creates a room type with an uploaded image and a room of that
// type in the desktop app, answering the page's confirmations through
// WebDriver: a type's deactivation accepted, a room's deletion declined and
// then accepted.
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
import {
  useDesktop,
  screenshot,
  find,
  gone,
  click,
  type,
  choose,
  answerDialog,
  storedAuth,
  waitUntil,
} from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices, findOpenedDialog } from '../lib/pages.mjs';

const site = stack('main');

describe('room types and rooms in the desktop app', () => {
  const handle = useDesktop('inventory');
  let user;
  let image;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
    image = path.join(os.tmpdir(), `garden-${suffix()}.png`);
    await writeFile(image, Buffer.from(PIXEL_PNG.base64, 'base64'));
  });

  it('creates a room type with an image and a room of it, and answers the confirmations', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const name = `Garden Suite ${tag}`;
    const slug = `garden-suite-${tag}`;

    await openFromNavigation(driver, 'Room Types', '/room-types');
    await find(driver, 'heading', 'Room Types');
    await click(driver, 'button', 'New Room Type');
    const editor = await findOpenedDialog(driver, 'New Room Type');
    await type(driver, 'Slug', slug, { within: editor });
    await type(driver, 'Name', name, { within: editor });
    await type(driver, 'Base price', '7500.5', { within: editor });
    await click(driver, 'button', 'Create Room Type', { within: editor });
    await find(driver, 'text', 'Room type created.');
    await gone(driver, 'dialog', 'New Room Type');

    const card = await find(driver, 'article', name);
    await find(driver, 'text', '7500.5 KES / night', { within: card });
    await click(driver, 'button', 'Manage images', { within: card });
    const images = await findOpenedDialog(driver, `Images - ${name}`);
    await find(driver, 'text', 'No images yet - upload one below.', { within: images });
    // The picker is the button's hidden file input; the driver hands it the file.
    await images.findElement(By.css('input[type="file"]')).sendKeys(image);
    const figure = await find(driver, 'figure', 'http', { within: images, exact: false });
    const url = await figure.getAttribute('aria-label');
    await click(driver, 'button', 'Set as cover', { within: figure });
    await find(driver, 'text', 'Cover', { within: figure });
    await screenshot(driver, 'desktop-room-types-1-images');
    await driver.actions().sendKeys('\uE00C').perform(); // Escape
    await gone(driver, 'dialog', `Images - ${name}`);
    // The card shows the cover, loaded from the service.
    await waitUntil(
      driver,
      () =>
        driver.executeScript(
          'const img = document.querySelector(`article[aria-label="${arguments[0]}"] img`);' +
            'return img?.getAttribute("src") === arguments[1] && img.complete && img.naturalWidth > 0;',
          name,
          url,
        ),
      'the card does not show its cover image',
    );
    await screenshot(driver, 'desktop-room-types-2-cards');

    await click(driver, 'button', 'Deactivate', { within: card });
    assert.equal(await answerDialog(driver, true), `Deactivate "${name}"? It will disappear from the public site.`);
    await find(driver, 'text', 'Room type deactivated.');
    await find(driver, 'button', 'Reactivate', { within: card });
    const types = (await callApi(site, 'GET', '/admin/room-types?pageSize=100', { token })).body.data;
    const stored = types.find((each) => each.slug === slug);
    assert.equal(stored.isActive, false);
    assert.equal(stored.images.length, 1);
    await click(driver, 'button', 'Reactivate', { within: card });
    await find(driver, 'text', 'Room type reactivated.');

    const number = `G${tag}`;
    await openFromNavigation(driver, 'Physical Rooms', '/rooms');
    await find(driver, 'heading', 'Physical rooms');
    await click(driver, 'button', 'New room');
    const dialog = await findOpenedDialog(driver, 'New Room');
    await choose(driver, 'Room Type', name, { within: dialog });
    await type(driver, 'Room Number', number, { within: dialog });
    await type(driver, 'Floor', '3', { within: dialog });
    await click(driver, 'button', 'Create Room', { within: dialog });
    await gone(driver, 'dialog', 'New Room');
    const row = await find(driver, 'row', number);
    const cells = await driver.executeScript('return [...arguments[0].cells].map((c) => c.innerText.trim());', row);
    // The number's cell also shows the room's id, on a line of its own.
    assert.deepEqual([cells[0].split('\n')[0], ...cells.slice(1, 3)], [number, name, '3']);
    await screenshot(driver, 'desktop-rooms-1-created');

    await click(driver, 'button', 'Delete', { within: row });
    assert.equal(await answerDialog(driver, false), 'Delete this room?');
    await find(driver, 'row', number);
    await click(driver, 'button', 'Delete', { within: row });
    assert.equal(await answerDialog(driver, true), 'Delete this room?');
    await gone(driver, 'row', number);
    await screenshot(driver, 'desktop-rooms-2-deleted');
  });
});
