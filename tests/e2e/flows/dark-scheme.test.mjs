// Under a dark system colour scheme the console stays light, and every title
// reads against what it is drawn on.
import { it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { isoDay, seedBooking } from '../lib/frontdesk.mjs';
import { seedRoomType, suffix, tokenOf } from '../lib/inventory.mjs';
import { contrastOf, openAtWork } from '../lib/reading.mjs';
import { stack } from '../lib/run-env.mjs';

const site = stack('widths');
const property = PROPERTIES[0];
const handle = useBrowser();

// The titles that carry a dark variant, and a plain one beside them.
const TITLES = [
  ['/dashboard', (page) => page.getByRole('heading', { name: 'Dashboard', exact: true })],
  ['/dashboard', (page) => page.getByText(/^Needs Attention - /)],
  ['/in-house', (page) => page.getByRole('heading', { name: 'In-House Guests', exact: true })],
  ['/payments', (page) => page.getByRole('heading', { name: 'Payments', exact: true })],
  ['/payments', (page) => page.getByText('Needs Verification', { exact: true })],
  ['/menu', (page) => page.getByRole('heading', { name: 'Restaurant Menu', exact: true })],
  ['/content', (page) => page.getByRole('heading', { name: 'Content', exact: true })],
];

it('keeps the light page under a dark system scheme, every title at 4.5:1 or more', async (t) => {
  const { context, page } = await openAtWork(handle.browser, site, property, '/dashboard');
  const token = await tokenOf(page);
  // One overdue arrival, so that "Needs Attention" shows.
  const type = await seedRoomType(site, token, {
    name: 'Dusk Room',
    slug: `dusk-${suffix()}`,
    propertyId: property.value,
  });
  await seedBooking(site, {
    property: property.value,
    roomTypeId: type.id,
    checkIn: isoDay(-1),
    checkOut: isoDay(2),
    status: 'confirmed',
    firstName: 'Late',
  });
  const low = [];
  const changed = [];
  for (const [path, find] of TITLES) {
    const seen = {};
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      await page.goto(path);
      await find(page).waitFor();
      seen[colorScheme] = await contrastOf(find(page));
    }
    const what = `${path} "${await find(page).textContent()}"`;
    t.diagnostic(
      `${what}: ${seen.dark.text} on ${seen.dark.ground}, ${seen.dark.ratio.toFixed(1)}:1 (light ${seen.light.ratio.toFixed(1)}:1)`,
    );
    if (seen.dark.ratio < 4.5) low.push(`${what} ${seen.dark.ratio.toFixed(1)}:1`);
    if (JSON.stringify(seen.dark) !== JSON.stringify(seen.light)) changed.push(what);
  }
  await page.goto('/dashboard');
  await page.getByText(/^Needs Attention - /).waitFor();
  await screenshot(page, 'dark-scheme-dashboard');
  // The "Needs Attention" card keeps its light orange ground.
  const card = page.locator('.mantine-Paper-root').filter({ has: page.getByText(/^Needs Attention - /) });
  const { ground } = await contrastOf(card);
  await page.emulateMedia({ colorScheme: 'light' });
  assert.equal(ground, (await contrastOf(card)).ground, 'the "Needs Attention" card changes colour');
  assert.deepEqual(low, [], 'titles below 4.5:1 under the dark scheme');
  assert.deepEqual(changed, [], 'what the dark scheme changes on the light page');
  await context.close();
});
