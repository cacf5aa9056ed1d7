// The dashboard's overdue arrivals in the desktop app: a guest who came is
// checked in and one who never did is marked a no-show from the panel; read
// again, the panel drops both.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { callApi } from '../../lib/api.mjs';
import { isoDay, seedBooking } from '../../lib/frontdesk.mjs';
import { seedRoomType, suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, click, storedAuth, waitUntil } from '../lib/desktop.mjs';
import { signIn, expectDashboard } from '../lib/layout.mjs';
import { closeUpdateNotices } from '../lib/pages.mjs';

const site = stack('main');
const property = PROPERTIES[1].value;

// The panel's entry of one guest: the innermost group that holds the name and
// both buttons (the last such in page order).
const ENTRY = `
const [name] = arguments;
return [...document.querySelectorAll('.mantine-Group-root')].filter((group) =>
  [...group.querySelectorAll('p')].some((p) => p.textContent.trim() === name) &&
  [...group.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Mark No-Show')).pop() || null;
`;

describe('dashboard in the desktop app', () => {
  const handle = useDesktop('dashboard');
  let user;

  before(async () => {
    user = await createUser(site, { role: 'admin', property });
  });

  it('settles the overdue arrivals from the panel: one checked in, one a no-show', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const type_ = await seedRoomType(site, token, { name: `Garden ${tag}`, slug: `garden-${tag}` });
    const late = { property, roomTypeId: type_.id, checkOut: isoDay(2), status: 'confirmed' };
    const came = await seedBooking(site, { ...late, checkIn: isoDay(-1), firstName: `Came${tag}` });
    const never = await seedBooking(site, { ...late, checkIn: isoDay(-2), firstName: `Never${tag}` });

    await driver.navigate().refresh();
    await closeUpdateNotices(driver);
    await expectDashboard(driver, 'admin');
    const entry = (guest) =>
      waitUntil(
        driver,
        async () => (await driver.executeScript(ENTRY, `${guest}${tag} Otieno`)) ?? false,
        `the panel does not list ${guest}${tag}`,
      );
    const entryGone = (guest) =>
      waitUntil(
        driver,
        async () => (await driver.executeScript(ENTRY, `${guest}${tag} Otieno`)) === null,
        `the panel still lists ${guest}${tag}`,
      );
    const cameEntry = await entry('Came');
    await screenshot(driver, 'desktop-dashboard-1-overdue');

    await click(driver, 'button', 'They arrived : Check In', { within: cameEntry });
    await find(driver, 'text', 'Checked in.');
    await click(driver, 'button', 'Mark No-Show', { within: await entry('Never') });
    await find(driver, 'text', 'Marked as no-show - room released.');

    const statusOf = async ({ id }) =>
      (await callApi(site, 'GET', `/admin/bookings/${id}`, { token })).body.data.status;
    assert.equal(await statusOf(came), 'checked_in');
    assert.equal(await statusOf(never), 'no_show');
    // Read again, the panel drops both.
    await driver.navigate().refresh();
    await closeUpdateNotices(driver);
    await expectDashboard(driver, 'admin');
    // Once the most recent bookings show the move, the page has read again
    // (of the desktop flows only in-house books on this property too: two).
    await find(driver, 'text', 'checked in', { within: await find(driver, 'row', came.code) });
    await entryGone('Came');
    await entryGone('Never');
    await screenshot(driver, 'desktop-dashboard-2-settled');
  });
});
