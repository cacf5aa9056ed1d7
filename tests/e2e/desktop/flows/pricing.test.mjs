// A staff user creates a rate plan in the desktop app, its first date typed
// and its last picked in the calendar.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { callApi } from '../../lib/api.mjs';
import { seedRoomType, suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, gone, click, type, choose, storedAuth, waitUntil } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { findOpenedDialog } from '../lib/pages.mjs';

const site = stack('main');
const pad = (n) => String(n).padStart(2, '0');

describe('pricing in the desktop app', () => {
  const handle = useDesktop('pricing');
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[1].value });
  });

  it('creates a rate plan with a typed and a picked date', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const type_ = await seedRoomType(site, token, { name: `Orchard Room ${tag}`, slug: `orchard-room-${tag}` });
    const plan = `Season Discount ${tag}`;
    // The calendar opens on the current month: the plan runs from its 1st
    // (typed) to its 28th (picked).
    const now = new Date();
    const [year, month] = [now.getFullYear(), now.getMonth() + 1];
    const from = `${year}-${pad(month)}-01`;
    const to = `${year}-${pad(month)}-28`;
    const longMonth = new Intl.DateTimeFormat('en-GB', { month: 'long' }).format(now);

    await openFromNavigation(driver, 'Pricing', '/pricing');
    await find(driver, 'heading', 'Pricing');
    await click(driver, 'button', 'New rate plan');
    const dialog = await findOpenedDialog(driver, 'New Rate Plan');
    await choose(driver, 'Room Type', type_.name, { within: dialog });
    await type(driver, 'Name', plan, { within: dialog });
    await type(driver, 'Price override', '12500', { within: dialog });
    await type(driver, 'Valid from', from, { within: dialog });
    await click(driver, 'textbox', 'Valid to', { within: dialog });
    // Only this field's calendar, which opens at its lower left: the first
    // field's closes as the second opens, and on a loaded machine the first
    // may still be the one on screen.
    const day = `28 ${longMonth} ${year}`;
    const calendar = await waitUntil(
      driver,
      async () =>
        (await driver.executeScript(
          `const field = arguments[0].getBoundingClientRect();
           const shown = [...document.querySelectorAll(\`button[aria-label="\${arguments[1]}"]\`)].filter((b) => b.getClientRects().length);
           const calendar = shown.length === 1 ? shown[0].closest('.mantine-Popover-dropdown') : null;
           const box = calendar?.getBoundingClientRect();
           return box && Math.abs(box.left - field.left) < 2 && box.top >= field.bottom ? calendar : false;`,
          await find(driver, 'textbox', 'Valid to', { within: dialog }),
          day,
        )) || false,
      'the calendar of "Valid to" is not the only one open',
    );
    await click(driver, 'button', day, { within: calendar });
    await waitUntil(
      driver,
      async () => (await (await find(driver, 'textbox', 'Valid to', { within: dialog })).getAttribute('value')) === to,
      'the picked day is not in "Valid to"',
    );
    assert.equal(await (await find(driver, 'textbox', 'Valid from', { within: dialog })).getAttribute('value'), from);
    await screenshot(driver, 'desktop-pricing-1-dates');
    await click(driver, 'button', 'Create Rate Plan', { within: dialog });
    await find(driver, 'text', 'Rate plan created.');
    await gone(driver, 'dialog', 'New Rate Plan');

    const row = await find(driver, 'row', plan);
    const cells = await driver.executeScript(
      'return [...arguments[0].cells].map((c) => c.innerText.replace(/\\s+/g, " ").trim());',
      row,
    );
    const shortMonth = new Intl.DateTimeFormat('en-GB', { month: 'short' }).format(now);
    assert.deepEqual(cells.slice(0, 5), [
      plan,
      type_.name,
      '12,500',
      `1 ${shortMonth} ${year} to 28 ${shortMonth} ${year}`,
      'ACTIVE',
    ]);
    const stored = (await callApi(site, 'GET', '/admin/rate-plans', { token })).body.data.find(
      (each) => each.name === plan,
    );
    assert.equal(stored.validFrom, from);
    assert.equal(stored.validTo, to);
    await screenshot(driver, 'desktop-pricing-2-plans');
  });
});
