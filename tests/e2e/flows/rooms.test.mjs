// A staff user keeps the property's physical rooms: adds two, changes a
// status in place, filters the list and deletes a room after confirming.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';
import { callApi } from '../lib/api.mjs';
import {
  choose,
  rowWith,
  seedRoom,
  seedRoomType,
  showsAllOf,
  suffix,
  switchProperty,
  tokenOf,
} from '../lib/inventory.mjs';
import { runEnv } from '../lib/run-env.mjs';

// Its own stack: the room-type lists it picks from hold only its own types.
const site = stack('rooms');

describe('physical rooms page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[1].value });
  });

  it('creates two rooms, changes a status, filters and deletes one after confirming', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const lodge = await seedRoomType(site, token, { name: `Lake Lodge ${tag}`, slug: `lake-lodge-${tag}` });
    const loft = await seedRoomType(site, token, { name: `Loft ${tag}`, slug: `loft-${tag}` });
    const [first, second] = [`L${tag}-1`, `L${tag}-2`];

    await page.goto('/rooms');
    await page.getByRole('heading', { name: 'Physical rooms', exact: true }).waitFor();

    for (const [number, type, floor] of [
      [first, lodge.name, '2'],
      [second, loft.name, ''],
    ]) {
      await page.getByRole('button', { name: 'New room', exact: true }).click();
      const dialog = page.getByRole('dialog', { name: 'New Room' });
      await choose(page, dialog, 'Room Type', type);
      await dialog.getByRole('textbox', { name: 'Room Number' }).fill(number);
      if (floor) await dialog.getByRole('textbox', { name: 'Floor' }).fill(floor);
      await dialog.getByRole('button', { name: 'Create Room' }).click();
      await dialog.waitFor({ state: 'hidden' });
      await rowWith(page, number).waitFor();
    }
    await page.getByText('Room created.', { exact: true }).first().waitFor();
    assert.equal(await rowWith(page, first).getByRole('cell').nth(1).innerText(), lodge.name);
    assert.equal((await rowWith(page, first).getByRole('cell').nth(2).innerText()).trim(), '2');

    await choose(page, rowWith(page, first), `Status of room ${first}`, 'maintenance');
    await page.getByText('Status updated.', { exact: true }).waitFor();
    await page.waitForFunction(
      (name) => document.querySelector(`input[aria-label="${name}"]`)?.value === 'maintenance',
      `Status of room ${first}`,
    );
    const stored = await callApi(site, 'GET', '/admin/rooms', { token });
    assert.equal(stored.body.data.find((room) => room.roomNumber === first)?.status, 'maintenance');
    await screenshot(page, 'rooms-1-list');

    await choose(page, page, 'Filter by status', 'maintenance');
    await rowWith(page, second).waitFor({ state: 'detached' });
    await rowWith(page, first).waitFor();
    await page.getByRole('textbox', { name: 'Filter by status' }).locator('..').locator('button').click();
    await choose(page, page, 'Filter by room type', loft.name);
    await rowWith(page, first).waitFor({ state: 'detached' });
    await rowWith(page, second).waitFor();
    await screenshot(page, 'rooms-2-filtered');
    await page.getByRole('textbox', { name: 'Filter by room type' }).locator('..').locator('button').click();
    await rowWith(page, first).waitFor();

    // Every call the page makes from here on, to prove that a declined
    // deletion sends nothing, however late.
    const sent = [];
    page.on('request', (request) => sent.push(`${request.method()} ${new URL(request.url()).pathname}`));
    const questions = [];
    page.once('dialog', (dialog) => {
      questions.push(dialog.message());
      dialog.dismiss();
    });
    await rowWith(page, second).getByRole('button', { name: 'Delete' }).click();
    assert.deepEqual(questions, ['Delete this room?']);
    // A list the page asks for after the click: a deletion sent by the click
    // would have gone out before it.
    const listed = page.waitForResponse((response) => new URL(response.url()).pathname.endsWith('/admin/rooms'));
    await choose(page, page, 'Filter by status', 'active');
    await listed;
    assert.deepEqual(
      sent.filter((call) => call.startsWith('DELETE')),
      [],
    );
    assert.ok(
      (await callApi(site, 'GET', '/admin/rooms', { token })).body.data.some((room) => room.roomNumber === second),
    );
    await page.getByRole('textbox', { name: 'Filter by status' }).locator('..').locator('button').click();
    await rowWith(page, first).waitFor();

    page.once('dialog', (dialog) => dialog.accept());
    await rowWith(page, second).getByRole('button', { name: 'Delete' }).click();
    await rowWith(page, second).waitFor({ state: 'detached' });
    const left = (await callApi(site, 'GET', '/admin/rooms', { token })).body.data.map((room) => room.roomNumber);
    assert.ok(left.includes(first) && !left.includes(second), JSON.stringify(left));
    await screenshot(page, 'rooms-3-after-delete');
    await context.close();
  });

  it("after a superadmin switches property, lists that property's rooms and forgets the other's room type", async () => {
    const admin = runEnv().admin;
    const { context, page } = await openSignedInPage(handle.browser, site, admin);
    await page.goto('/rooms');
    await page.getByRole('heading', { name: 'Physical rooms', exact: true }).waitFor();
    // Nothing picked yet: the caption fits the navigation at the window's size.
    const caption = page
      .getByRole('region', { name: 'Property at work' })
      .getByText('No property selected', { exact: true });
    assert.ok(await showsAllOf(caption), 'the caption "No property selected" is cut');

    const token = await tokenOf(page);
    const tag = suffix();
    const [here, there] = PROPERTIES;
    const cedar = await seedRoomType(site, token, {
      name: `Cedar ${tag}`,
      slug: `cedar-${tag}`,
      propertyId: here.value,
    });
    const reed = await seedRoomType(site, token, { name: `Reed ${tag}`, slug: `reed-${tag}`, propertyId: there.value });
    await seedRoom(site, token, { roomTypeId: cedar.id, roomNumber: `C${tag}`, propertyId: here.value });
    await seedRoom(site, token, { roomTypeId: reed.id, roomNumber: `R${tag}`, propertyId: there.value });

    await switchProperty(page, here.label);
    await choose(page, page, 'Filter by room type', cedar.name);
    await rowWith(page, `C${tag}`).waitFor();
    await page.getByRole('button', { name: 'New room', exact: true }).click();
    let dialog = page.getByRole('dialog', { name: 'New Room' });
    await choose(page, dialog, 'Room Type', cedar.name);
    await dialog.getByRole('textbox', { name: 'Room Number' }).fill(`N${tag}`);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'hidden' });

    await switchProperty(page, there.label);
    await rowWith(page, `R${tag}`).waitFor();
    assert.equal(await page.getByRole('textbox', { name: 'Filter by room type' }).inputValue(), '');
    assert.equal(await rowWith(page, `C${tag}`).count(), 0);
    await page.getByRole('button', { name: 'New room', exact: true }).click();
    dialog = page.getByRole('dialog', { name: 'New Room' });
    assert.equal(await dialog.getByRole('textbox', { name: 'Room Type' }).inputValue(), '');
    await dialog.getByRole('button', { name: 'Create Room' }).click();
    await dialog.getByText('Required', { exact: true }).waitFor();
    await screenshot(page, 'rooms-4-switched');
    await choose(page, dialog, 'Room Type', reed.name);
    await dialog.getByRole('button', { name: 'Create Room' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await rowWith(page, `N${tag}`).waitFor();
    const listed = (await callApi(site, 'GET', `/admin/rooms?propertyId=${there.value}`, { token })).body.data;
    assert.equal(listed.find((room) => room.roomNumber === `N${tag}`)?.roomTypeId, reed.id);
    await context.close();
  });
});
