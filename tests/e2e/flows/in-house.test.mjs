// The in-house list: the guests checked in, soonest departure first, with
// their rooms and nights left, filtered by room number.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { callApi } from '../lib/api.mjs';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { isoDay, seedBooking } from '../lib/frontdesk.mjs';
import { rowWith, seedRoom, seedRoomType, showsAllOf, suffix, tokenOf } from '../lib/inventory.mjs';
import { assertWhole, atWidth, cellFontSizes, longWord } from '../lib/geometry.mjs';
import { stack } from '../lib/run-env.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';

const site = stack('main');
const property = PROPERTIES[1].value;

describe('in-house guests page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property });
  });

  it('lists the guests in house by departure, with rooms and nights left, and filters by room', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Lodge ${tag}`, slug: `lodge-${tag}` });
    const roomNumber = `H${tag}`;
    await seedRoom(site, token, { roomTypeId: type.id, roomNumber });
    const stay = { property, roomTypeId: type.id, checkIn: isoDay(-1), status: 'checked_in' };
    const later = await seedBooking(site, { ...stay, checkOut: isoDay(3), firstName: `Later${tag}` });
    await seedBooking(site, { ...stay, checkOut: isoDay(0), firstName: `Leaving${tag}` });
    const rooms = await callApi(site, 'GET', `/admin/rooms?roomTypeId=${type.id}`, { token });
    const roomId = rooms.body.data.find((room) => room.roomNumber === roomNumber).id;
    const assigned = await callApi(site, 'POST', `/admin/bookings/${later.id}/assign-room`, {
      token,
      body: { roomId },
    });
    assert.equal(assigned.body?.success, true, JSON.stringify(assigned.body));

    await page.goto('/in-house');
    await page.getByRole('heading', { name: 'In-House Guests', exact: true }).waitFor();
    await page.getByRole('textbox', { name: 'Search guests' }).fill(tag);
    await rowWith(page, `Later${tag} Otieno`).waitFor();
    const cells = async (row) => (await row.getByRole('cell').allInnerTexts()).map((text) => text.trim());
    const rows = page.getByRole('row').filter({ has: page.getByRole('cell') });
    assert.equal(await rows.count(), 2);
    const [first, second] = [await cells(rows.nth(0)), await cells(rows.nth(1))];
    assert.match(first[0], new RegExp(`^Leaving${tag} Otieno`));
    assert.deepEqual(
      first.slice(1).map((text) => text.toLowerCase()),
      ['unassigned', type.name.toLowerCase(), isoDay(-1), isoDay(0), 'due out today'],
    );
    assert.match(second[0], new RegExp(`^Later${tag} Otieno`));
    assert.deepEqual(
      second.slice(1).map((text) => text.toLowerCase()),
      [roomNumber.toLowerCase(), type.name.toLowerCase(), isoDay(-1), isoDay(3), '3 night(s)'],
    );
    await screenshot(page, 'in-house-1-list');

    await page.getByRole('textbox', { name: 'Search guests' }).fill('');
    await page.getByRole('textbox', { name: 'Room number' }).fill(roomNumber);
    await rowWith(page, `Leaving${tag} Otieno`).waitFor({ state: 'detached' });
    await rowWith(page, `Later${tag} Otieno`).click();
    const dialog = page.getByRole('dialog', { name: new RegExp(later.code) });
    await dialog.getByRole('button', { name: 'Mark checked out', exact: true }).waitFor();
    await screenshot(page, 'in-house-2-detail');
    await context.close();
  });

  it('draws plain head cells and 12 px rows, keeps badges whole at 1024 px and its text at 12 px at 768 px', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const name = longWord(192, tag);
    const type = await seedRoomType(site, token, { name, slug: `long-${tag}` });
    const stay = { property, roomTypeId: type.id, checkIn: isoDay(-1), status: 'checked_in' };
    for (const [days, firstName] of [
      [0, longWord(98, tag)],
      [1, `One${tag}`],
      [5, `Five${tag}`],
    ]) {
      await seedBooking(site, { ...stay, checkOut: isoDay(days), firstName });
    }

    await page.goto('/in-house');
    await page.getByRole('textbox', { name: 'Search guests' }).fill(tag);
    await rowWith(page, `Five${tag} Otieno`).waitFor();
    const list = page.locator('.mantine-Paper-root').filter({ has: page.getByRole('table') });
    const style = (selector, ...properties) =>
      list
        .locator(selector)
        .first()
        .evaluate((element, names) => names.map((each) => getComputedStyle(element)[each]), properties);

    // A 192-letter type name takes its column's 20rem, breaking only there: the
    // table may scroll sideways within its card, here as at 768 px.
    await atWidth(page, 1024);
    assert.ok(await showsAllOf(page.locator('main main')), 'the page is wider than a 1024 px window');
    await assertWhole(list, list, 'on the in-house page at 1024 px', { scrolled: true });
    const [family, transform, size] = await style('th', 'fontFamily', 'textTransform', 'fontSize');
    assert.doesNotMatch(family, /mono/i, 'the head cells are in a monospace face');
    assert.deepEqual([transform, size], ['none', '14px']);
    assert.deepEqual(await style('td', 'paddingTop', 'paddingBottom', 'paddingLeft'), ['12px', '12px', '16px']);
    await screenshot(page, 'in-house-3-1024');

    // Two columns of badges and four of text: here the table may scroll sideways within its card.
    await atWidth(page, 768);
    assert.ok(await showsAllOf(page.locator('main main')), 'the page is wider than a 768 px window');
    await screenshot(page, 'in-house-4-768');
    await assertWhole(list, list, 'on the in-house page at 768 px', { scrolled: true });
    assert.deepEqual(await cellFontSizes(list), ['12px']);
    assert.deepEqual(await style('td', 'paddingTop', 'paddingLeft'), ['8px', '8px']);
    await context.close();
  });
});
