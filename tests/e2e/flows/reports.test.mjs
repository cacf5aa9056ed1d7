// The reports page over this month's seeded bookings, and its reload when a
// superadmin switches property.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { seedRoomType, showsAllOf, suffix, switchProperty, tokenOf } from '../lib/inventory.mjs';
import { atWidth, cellFontSizes, longWord } from '../lib/geometry.mjs';
import { createUser } from '../lib/seed.mjs';
import { runTestkit } from '../lib/service.mjs';
import { openSignedInPage } from '../lib/session.mjs';

const site = stack('main');

const pad = (n) => String(n).padStart(2, '0');
const thisMonth = (day) => {
  const now = new Date();
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(day)}`;
};
const daysInMonth = () => new Date(new Date().getFullYear(), new Date().getMonth() + 1, 0).getDate();

function seedBooking(propertyId, roomTypeId, checkIn, checkOut, paid) {
  return runTestkit(runEnv().testkit, [
    'booking',
    '--data-dir',
    site.dataDir,
    '--property',
    propertyId,
    '--room-type',
    roomTypeId,
    '--check-in',
    checkIn,
    '--check-out',
    checkOut,
    '--status',
    'confirmed',
    '--paid',
    String(paid),
  ]);
}

const cellsOf = (row) => row.getByRole('cell').allInnerTexts();

describe('reports page', () => {
  const handle = useBrowser();

  it('shows this month’s rows and totals, and reloads for another property', async () => {
    const admin = await createUser(site, { role: 'admin', property: PROPERTIES[0].value });
    const { context, page } = await openSignedInPage(handle.browser, site, admin);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const name = `Report Room ${suffix()}`;
    // Three units at 5,000 a night; two nights sold, 5,000 of 10,000 paid.
    const type = await seedRoomType(site, token, { name, slug: name.toLowerCase().replaceAll(' ', '-') });
    await seedBooking(PROPERTIES[0].value, type.id, thisMonth(2), thisMonth(4), 5000);

    await page.goto('/reports');
    await page.getByRole('heading', { name: 'Reports', exact: true }).waitFor();
    const occupancy = page.locator('.mantine-Paper-root').filter({ hasText: 'Booked nights' }).getByRole('row');
    const revenue = page.locator('.mantine-Paper-root').filter({ hasText: 'Outstanding' }).getByRole('row');
    await occupancy.filter({ hasText: name }).waitFor();
    const available = 3 * daysInMonth();
    const pct = Math.round((2 * 1000) / available) / 10;
    const expect = async (rows, cells) => {
      const shown = await cellsOf(rows.filter({ hasText: name }));
      if (JSON.stringify(shown.map((c) => c.trim())) !== JSON.stringify(cells)) {
        throw new Error(`row shows ${JSON.stringify(shown)}, not ${JSON.stringify(cells)}`);
      }
    };
    await expect(occupancy, [name, '2', String(available), `${pct}%`]);
    await expect(revenue, [name, '10,000', '5,000', '5,000']);
    // Other flows book on this property too: the totals row must add up the
    // rows shown with it, read in one go.
    const table = await revenue.evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.innerText.trim())),
    );
    const amount = (text) => Number(text.replaceAll(',', ''));
    const body = table.filter((cells) => cells.length === 4 && cells[0] !== 'Total');
    const totals = table.find((cells) => cells[0] === 'Total');
    for (const column of [1, 2, 3]) {
      const sum = body.reduce((total, cells) => total + amount(cells[column]), 0);
      if (amount(totals[column]) !== sum)
        throw new Error(`totals ${JSON.stringify(totals)} over rows ${JSON.stringify(body)}`);
    }
    await screenshot(page, 'reports-admin');
    await context.close();

    // The superadmin sees the other property's report after the switch.
    const other = `Lodge ${suffix()}`;
    const { context: superContext, page: superPage } = await openSignedInPage(handle.browser, site, {
      ...runEnv().admin,
      role: 'superadmin',
    });
    await superPage.goto('/dashboard');
    await seedRoomType(site, await tokenOf(superPage), {
      name: other,
      slug: other.toLowerCase().replaceAll(' ', '-'),
      propertyId: PROPERTIES[1].value,
    });
    await superPage.goto('/reports');
    await switchProperty(superPage, PROPERTIES[0].label);
    await superPage.getByRole('row').filter({ hasText: name }).first().waitFor();
    await switchProperty(superPage, PROPERTIES[1].label);
    await superPage.getByRole('row').filter({ hasText: other }).first().waitFor();
    await superPage.getByRole('row').filter({ hasText: name }).first().waitFor({ state: 'detached' });
    await screenshot(superPage, 'reports-superadmin-switched');
    await superContext.close();
  });

  it('keeps both tables’ cells within reach in their cards around a 192-letter name at 1024 and 768 px', async () => {
    const admin = await createUser(site, { role: 'admin', property: PROPERTIES[0].value });
    const { context, page } = await openSignedInPage(handle.browser, site, admin);
    await page.goto('/dashboard');
    const tag = suffix();
    const name = longWord(192, tag);
    const type = await seedRoomType(site, await tokenOf(page), { name, slug: `long-${tag}` });
    await seedBooking(PROPERTIES[0].value, type.id, thisMonth(2), thisMonth(4), 5000);
    await page.goto('/reports');
    const cards = ['Booked nights', 'Outstanding'].map((heading) =>
      page.locator('.mantine-Paper-root').filter({ hasText: heading }),
    );
    for (const card of cards) await card.getByText(name, { exact: true }).waitFor();
    for (const width of [1024, 768]) {
      await atWidth(page, width);
      // The name takes its column's 20rem, breaking only there: a table wider
      // than its card scrolls sideways within it, and the page does not.
      assert.ok(await showsAllOf(page.locator('main main')), `the page is wider than a ${width} px window`);
      for (const card of cards) {
        const cells = await card.locator('th, td').evaluateAll((all, right) => {
          const edge = Math.min(all[0].closest('.mantine-Paper-root').getBoundingClientRect().right, right);
          return all
            .filter((cell) => {
              cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
              return cell.getBoundingClientRect().right > edge + 0.5;
            })
            .map((cell) => cell.innerText);
        }, width);
        assert.deepEqual(cells, [], `cells out of sight at ${width} px`);
      }
      await screenshot(page, `reports-long-name-${width}`);
    }
    for (const card of cards) assert.deepEqual(await cellFontSizes(card), ['12px']);
    await context.close();
  });
});
