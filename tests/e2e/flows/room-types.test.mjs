// A staff user keeps the property's room types: creates one, gives it two
// images and picks the cover, then deactivates and reactivates it.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';
import { PIXEL_PNG } from '../lib/page-api.mjs';
import { callApi } from '../lib/api.mjs';
import { seedRoomType, suffix, switchProperty, tokenOf } from '../lib/inventory.mjs';
import { runEnv } from '../lib/run-env.mjs';

const site = stack('main');
const png = (name) => ({ name, mimeType: PIXEL_PNG.type, buffer: Buffer.from(PIXEL_PNG.base64, 'base64') });

describe('room types page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
  });

  it('creates a type, uploads two images, picks the cover, deactivates and reactivates it', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    const tag = suffix();
    const name = `Garden Suite ${tag}`;
    const slug = `garden-suite-${tag}`;
    await page.goto('/room-types');
    await page.getByRole('heading', { name: 'Room Types', exact: true }).waitFor();

    await page.getByRole('button', { name: 'New Room Type' }).click();
    const editor = page.getByRole('dialog', { name: 'New Room Type' });
    await editor.getByRole('textbox', { name: 'Slug' }).fill(slug);
    await editor.getByRole('textbox', { name: 'Name' }).fill(name);
    const amenities = editor.getByRole('textbox', { name: 'Amenities' });
    await amenities.fill('Garden View');
    await amenities.press('Enter');
    await editor.getByRole('textbox', { name: 'Base price' }).fill('7500.5');
    await editor.getByRole('button', { name: 'Create Room Type' }).click();
    await page.getByText('Room type created.', { exact: true }).waitFor();
    await editor.waitFor({ state: 'hidden' });

    const card = page.getByRole('article', { name });
    // The currency is the property's, as the service sends it.
    await card.getByText('7500.5 KES / night', { exact: true }).waitFor();
    await card.getByText('double · 2 adults, 0 children', { exact: true }).waitFor();

    await card.getByRole('button', { name: 'Manage images' }).click();
    const images = page.getByRole('dialog', { name: `Images - ${name}` });
    await images.getByText('No images yet - upload one below.').waitFor();
    const picker = images.locator('input[type="file"]');
    for (const [index, file] of ['first.png', 'second.png'].entries()) {
      await picker.setInputFiles(png(file));
      await images.getByRole('figure').nth(index).waitFor();
    }
    assert.equal(await images.getByRole('figure').count(), 2);
    // A new image never becomes the cover by itself.
    assert.equal(await images.getByText('Cover', { exact: true }).count(), 0);
    const second = images.getByRole('figure').nth(1);
    const secondUrl = await second.getAttribute('aria-label');
    await second.getByRole('button', { name: 'Set as cover' }).click();
    await second.getByText('Cover', { exact: true }).waitFor();
    await images.getByRole('figure').nth(0).getByRole('button', { name: 'Set as cover' }).waitFor();
    await screenshot(page, 'room-types-1-images');
    await page.keyboard.press('Escape');
    await images.waitFor({ state: 'hidden' });
    // The card shows the new cover, loaded from the service.
    await page.waitForFunction(
      ([cardName, url]) => {
        const img = document.querySelector(`article[aria-label="${cardName}"] img`);
        return img?.getAttribute('src') === url && img.complete && img.naturalWidth > 0;
      },
      [name, secondUrl],
    );

    const token = await tokenOf(page);
    const read = async () =>
      (await callApi(site, 'GET', '/admin/room-types?pageSize=100', { token })).body.data.find((t) => t.slug === slug);
    assert.deepEqual(
      (await read()).images.map((image) => image.isCover),
      [false, true],
    );

    await screenshot(page, 'room-types-2-cards');
    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), `Deactivate "${name}"? It will disappear from the public site.`);
      dialog.accept();
    });
    await card.getByRole('button', { name: 'Deactivate' }).click();
    await page.getByText('Room type deactivated.', { exact: true }).waitFor();
    await card.getByRole('button', { name: 'Reactivate' }).waitFor();
    await card.getByText('inactive', { exact: true }).waitFor();
    assert.equal((await read()).isActive, false);
    await screenshot(page, 'room-types-3-deactivated');

    await card.getByRole('button', { name: 'Reactivate' }).click();
    await page.getByText('Room type reactivated.', { exact: true }).waitFor();
    await card.getByRole('button', { name: 'Deactivate' }).waitFor();
    assert.equal((await read()).isActive, true);
    await context.close();
  });

  it("after a superadmin switches property, shows that property's types; a long name leaves the badge in sight", async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, runEnv().admin);
    await page.goto('/room-types');
    await page.getByRole('heading', { name: 'Room Types', exact: true }).waitFor();
    const token = await tokenOf(page);
    const tag = suffix();
    const [here, there] = PROPERTIES;
    const long = `Panorama${'x'.repeat(80)}${tag}`;
    await seedRoomType(site, token, { name: `Willow ${tag}`, slug: `willow-${tag}`, propertyId: here.value });
    await seedRoomType(site, token, { name: long, slug: `panorama-${tag}`, propertyId: there.value });

    await switchProperty(page, here.label);
    await page.getByRole('article', { name: `Willow ${tag}` }).waitFor();
    assert.equal(await page.getByRole('article', { name: long }).count(), 0);
    await switchProperty(page, there.label);
    const card = page.getByRole('article', { name: long });
    await card.waitFor();
    assert.equal(await page.getByRole('article', { name: `Willow ${tag}` }).count(), 0);
    // The name is cut, whole on hover; the badge stays inside the card.
    await card.getByTitle(long, { exact: true }).waitFor();
    const badge = await card.getByText('active', { exact: true }).boundingBox();
    const box = await card.boundingBox();
    assert.ok(badge && box && badge.x + badge.width <= box.x + box.width, 'the badge left its card');
    await screenshot(page, 'room-types-4-switched');
    await context.close();
  });
});
