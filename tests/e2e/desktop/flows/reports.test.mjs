// The reports page in the desktop app over this month's seeded booking, and
// a one-day range picked in the calendar that leaves its nights out.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { seedBooking } from '../../lib/frontdesk.mjs';
import { seedRoomType, suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, click, storedAuth, waitUntil } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { cellsOf, closeUpdateNotices, valueOf } from '../lib/pages.mjs';

const site = stack('main');
const property = PROPERTIES[0].value;
const pad = (n) => String(n).padStart(2, '0');

// The rows whose first cell is the name: the occupancy's, then the revenue's.
const ROWS = `
return [...document.querySelectorAll('tbody tr')].filter((tr) => tr.cells[0]?.innerText.trim() === arguments[0]);
`;

describe('reports in the desktop app', () => {
  const handle = useDesktop('reports');
  let admin;

  before(async () => {
    admin = await createUser(site, { role: 'admin', property });
  });

  it("shows this month's rows for a seeded booking, and a range picked in the calendar leaves it out", async () => {
    const { driver } = handle;
    await signIn(driver, admin);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const name = `Report Room ${suffix()}`;
    // Three units at 5,000 a night; two nights sold, 5,000 of 10,000 paid.
    const type_ = await seedRoomType(site, token, { name, slug: name.toLowerCase().replaceAll(' ', '-') });
    const now = new Date();
    const [year, month] = [now.getFullYear(), now.getMonth() + 1];
    const day = (n) => `${year}-${pad(month)}-${pad(n)}`;
    await seedBooking(site, {
      property,
      roomTypeId: type_.id,
      checkIn: day(2),
      checkOut: day(4),
      status: 'confirmed',
      paid: 5000,
    });

    await openFromNavigation(driver, 'Reports', '/reports');
    await find(driver, 'heading', 'Reports');
    const rows = async () => Promise.all((await driver.executeScript(ROWS, name)).map((row) => cellsOf(driver, row)));
    await waitUntil(driver, async () => (await rows()).length === 2, `the reports do not show ${name}`);
    const available = 3 * new Date(year, month, 0).getDate();
    const pct = Math.round((2 * 1000) / available) / 10;
    assert.deepEqual(await rows(), [
      [name, '2', String(available), `${pct}%`],
      [name, '10,000', '5,000', '5,000'],
    ]);
    await screenshot(driver, 'desktop-reports-1-month');

    // The range ends on the 1st: the nights of the 2nd and 3rd are outside it.
    const longMonth = new Intl.DateTimeFormat('en-GB', { month: 'long' }).format(now);
    await click(driver, 'textbox', 'To');
    await click(driver, 'button', `1 ${longMonth} ${year}`);
    await waitUntil(
      driver,
      async () => (await valueOf(driver, 'To')) === `${longMonth} 1, ${year}`,
      'the picked day is not in "To"',
    );
    // Every room type of the property has its rows; this one's are empty now.
    const empty = [
      [name, '0', '3', '0%'],
      [name, '0', '0', '0'],
    ];
    await waitUntil(
      driver,
      async () => JSON.stringify(await rows()) === JSON.stringify(empty),
      `the reports still count ${name}'s nights`,
    );
    await screenshot(driver, 'desktop-reports-2-range');
  });
});
