// The dashboard's overdue arrivals: a guest who came is checked in and one
// who never did is marked a no-show, each without asking.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { callApi } from '../lib/api.mjs';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { isoDay, seedBooking } from '../lib/frontdesk.mjs';
import { seedRoomType, showsAllOf, suffix, switchProperty, tokenOf } from '../lib/inventory.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { assertWhole, atWidth, longWord, splitWords } from '../lib/geometry.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';

const site = stack('main');
const property = PROPERTIES[1].value;

/** The overdue panel's entry of one guest, holding its two buttons. */
const overdueEntry = (page, guest) =>
  page
    .locator('.mantine-Group-root')
    .filter({ has: page.getByText(guest, { exact: true }) })
    .filter({ has: page.getByRole('button', { name: 'Mark No-Show' }) });

describe('dashboard', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'admin', property });
  });

  it('settles the overdue arrivals from the panel: one checked in, one a no-show', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Garden ${tag}`, slug: `garden-${tag}` });
    const late = { property, roomTypeId: type.id, checkOut: isoDay(2), status: 'confirmed' };
    const came = await seedBooking(site, { ...late, checkIn: isoDay(-1), firstName: `Came${tag}` });
    const never = await seedBooking(site, { ...late, checkIn: isoDay(-2), firstName: `Never${tag}` });

    await page.reload();
    await page.getByText(/^Needs Attention - \d+ overdue arrival\(s\)$/).waitFor();
    await overdueEntry(page, `Came${tag} Otieno`).waitFor();
    await page.getByRole('cell', { name: came.code, exact: true }).waitFor();
    await screenshot(page, 'dashboard-1-overdue');

    await overdueEntry(page, `Came${tag} Otieno`).getByRole('button', { name: 'They arrived : Check In' }).click();
    await page.getByText('Checked in.', { exact: true }).waitFor();
    await overdueEntry(page, `Never${tag} Otieno`).getByRole('button', { name: 'Mark No-Show' }).click();
    await page.getByText('Marked as no-show - room released.', { exact: true }).waitFor();

    const statusOf = async ({ id }) =>
      (await callApi(site, 'GET', `/admin/bookings/${id}`, { token })).body.data.status;
    assert.equal(await statusOf(came), 'checked_in');
    assert.equal(await statusOf(never), 'no_show');
    const overdueRead = page.waitForResponse((response) =>
      /status=confirmed&to=[^&]+&pageSize=50/.test(response.url()),
    );
    await page.reload();
    const left = (await (await overdueRead).json()).data.map((booking) => booking.id);
    assert.ok(!left.includes(came.id) && !left.includes(never.id));
    if (left.length > 0) await page.getByText(`Needs Attention - ${left.length} overdue arrival(s)`).waitFor();
    await page.getByRole('heading', { name: 'Dashboard', exact: true }).waitFor();
    assert.equal(await overdueEntry(page, `Came${tag} Otieno`).count(), 0);
    await screenshot(page, 'dashboard-2-settled');
    await context.close();
  });

  it('keeps the cards’ labels and the badges whole from 1024 down to 800 px, and highlights no row', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, runEnv().admin);
    await page.goto('/dashboard');
    await switchProperty(page, PROPERTIES[1].label);
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Wide ${tag}`, slug: `wide-${tag}`, propertyId: property });
    const stay = { property, roomTypeId: type.id, checkIn: isoDay(30), checkOut: isoDay(32) };
    for (const status of ['pending_payment', 'checked_out', 'cancelled']) {
      await seedBooking(site, { ...stay, status, firstName: longWord(98, `${tag}${status.length}`) });
    }
    await page.reload();
    const recent = page.locator('.mantine-Paper-root').filter({ hasText: 'Most recent bookings' });
    await recent.getByText(new RegExp(`${tag}15 Otieno$`)).waitFor();
    const cards = page.locator('.mantine-SimpleGrid-root').filter({ hasText: 'Total bookings' });
    const labels = cards.getByText(
      /^(Total bookings|Pending payment|Confirmed|Checking in today|Checking out today|Pending applicants)$/,
    );
    assert.equal(await labels.count(), 6);

    for (const width of [1024, 900, 800]) {
      await atWidth(page, width);
      assert.deepEqual(await splitWords(labels), [], `stat labels split at ${width} px`);
      // A 98-letter name takes its column's 20rem, breaking only there: the six
      // columns are wider than the card, and the table scrolls sideways within it.
      assert.ok(await showsAllOf(page.locator('main main')), `the page is wider than a ${width} px window`);
      await screenshot(page, `dashboard-3-${width}`);
      await assertWhole(recent, recent, `in the recent bookings at ${width} px`, { scrolled: true });
    }
    const head = await recent
      .locator('th')
      .first()
      .evaluate((cell) => [getComputedStyle(cell).fontFamily, getComputedStyle(cell).textTransform]);
    assert.doesNotMatch(head[0], /mono/i, 'the head cells are in a monospace face');
    assert.equal(head[1], 'none');
    const row = recent.getByRole('row').nth(1);
    const ground = () => row.evaluate((element) => getComputedStyle(element).backgroundColor);
    const before = await ground();
    await row.hover();
    assert.equal(await ground(), before, 'a row is highlighted under the pointer');
    await context.close();
  });
});
