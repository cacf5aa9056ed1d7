// The staff, room and content pages read whole at 1024, 900 and 768 px with
// the names people really have and the longest the service takes; and the
// navigation's hovered entry has room for its move.
import { it } from 'node:test';
import assert from 'node:assert/strict';
import { callApi } from '../lib/api.mjs';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { seedRoom, seedRoomType, suffix, tokenOf } from '../lib/inventory.mjs';
import { names, once, openAtWork, readingProblems, superadmin } from '../lib/reading.mjs';
import { stack } from '../lib/run-env.mjs';
import { openSignedInPage } from '../lib/session.mjs';

const site = stack('widths');
const property = PROPERTIES[0];
const handle = useBrowser();
const tag = suffix();
const { person, email30, huge, longName, longType } = names(tag);
const offerCode = `RAINS${tag}`.toUpperCase();
const rooms = ['101', '1204-B', `22${tag.slice(0, 2)}`];

const seeded = once(async () => {
  const { context, page } = await openAtWork(handle.browser, site, property, '/dashboard');
  const token = await tokenOf(page);
  const propertyId = property.value;
  const type = await seedRoomType(site, token, { name: 'Garden Family Suite', slug: `family-${tag}`, propertyId });
  const wideType = await seedRoomType(site, token, { name: longType, slug: `long-${tag}`, propertyId });
  for (const [roomTypeId, roomNumber] of [
    [type.id, rooms[0]],
    [type.id, rooms[1]],
    [wideType.id, rooms[2]],
  ]) {
    await seedRoom(site, token, { roomTypeId, roomNumber, propertyId });
  }
  const email = (who) => `${who}.${tag}@larkspur.test`.toLowerCase();
  for (const body of [
    { ...person, email: email30, role: 'admin', propertyId },
    { firstName: longName, lastName: 'Otieno', email: email(longName), role: 'staff', propertyId },
  ]) {
    const made = await callApi(site, 'POST', '/admin/staff', { token, body });
    assert.equal(made.body?.success, true, JSON.stringify(made.body));
  }
  for (const body of [
    { ...person, email: `a${email30.slice(1)}`, phone: '+254722000123' },
    { firstName: longName, lastName: 'Mwangi', email: email('p') },
    { firstName: 'Otieno', lastName: `Mwangi${tag}`, email: email('otieno'), phone: '0733111222' },
  ]) {
    const answer = await callApi(site, 'POST', '/applicants', { body });
    assert.equal(answer.status, 202, JSON.stringify(answer.body));
  }
  for (const [path, body] of [
    [
      '/admin/offers',
      {
        title: 'Long Rains Honeymoon Escape with Breakfast',
        description: 'Three nights in a garden room, breakfast and a sundowner on the terrace.',
        discountType: 'percentage',
        discountValue: 15,
        code: offerCode,
      },
    ],
    ['/admin/offers', { title: huge, description: huge, discountType: 'fixed_amount', discountValue: 500, code: '' }],
    [
      '/admin/event-types',
      {
        title: 'Corporate Retreats and Team Workshops',
        description: 'Meeting rooms for up to forty people, with a view of the garden.',
        icon: '',
        capacity: '',
        slug: `retreat-${tag}`,
        imageUrl: '',
        sortOrder: 0,
      },
    ],
    [
      '/admin/event-types',
      { title: huge, description: huge, icon: '', capacity: '', slug: `long-${tag}`, imageUrl: '', sortOrder: 1 },
    ],
  ]) {
    const answer = await callApi(site, 'POST', `${path}?propertyId=${propertyId}`, { token, body });
    assert.equal(answer.body?.success, true, JSON.stringify(answer.body));
  }
  await context.close();
});

// Each page or tab, what shows that its list is there, and the values that must take one line.
const PAGES = [
  ['staff', '/staff', null, (page) => page.getByText(email30).first(), [email30]],
  [
    'staff-applicants',
    '/staff',
    'Pending applicants',
    (page) => page.getByRole('group', { name: `Otieno Mwangi${tag}` }),
    ['+254722000123', '0733111222'],
  ],
  ['room-types', '/room-types', null, (page) => page.getByText(longType).first(), ['5000\u00a0KES']],
  ['rooms', '/rooms', null, (page) => page.getByText(rooms[1], { exact: true }), rooms],
  ['content-offers', '/content', 'Offers', (page) => page.getByText(huge).first(), [offerCode, '15% off']],
  [
    'content-event-types',
    '/content',
    'Event Types',
    (page) => page.getByText('Corporate Retreats and Team Workshops'),
    [],
  ],
];

for (const [name, path, tab, ready, values] of PAGES) {
  it(`reads the ${name} page whole at 1024, 900 and 768 px`, async () => {
    await seeded();
    const { context, page } = await openAtWork(handle.browser, site, property, path);
    if (tab) await page.getByRole('tab', { name: tab }).click();
    await ready(page).waitFor();
    assert.deepEqual(await readingProblems(page, values, `widths-${name}`), []);
    await context.close();
  });
}

it('moves a hovered navigation entry within the column, with no scrollbar under it', async () => {
  const { context, page } = await openSignedInPage(handle.browser, site, superadmin());
  await page.goto('/dashboard');
  for (const [role, label] of [
    ['link', 'Staff Accounts'],
    ['link', 'Dashboard'],
    ['button', 'Log Out'],
  ]) {
    const entry = page.getByRole(role, { name: label, exact: true });
    await entry.hover();
    // The move takes 200 ms.
    await page.waitForFunction(
      (element) => parseFloat(getComputedStyle(element).translate) === 4,
      await entry.elementHandle(),
    );
    await screenshot(page, `widths-nav-hover-${label.replace(' ', '-').toLowerCase()}`);
    const { cutBy, scrolling } = await entry.evaluate((element) => {
      const box = element.getBoundingClientRect();
      const cutBy = [];
      for (let up = element.parentElement; up; up = up.parentElement) {
        if (getComputedStyle(up).overflowX === 'visible') continue;
        const frame = up.getBoundingClientRect();
        if (box.right > frame.right + 0.5 || box.left < frame.left - 0.5) cutBy.push(up.className);
      }
      // A box of the column that could scroll sideways, or a sideways scrollbar drawn in it.
      const column = element.closest('nav:not([aria-label])') ?? element.closest('nav');
      const scrolling = [...column.querySelectorAll('*')]
        .filter(
          (box) =>
            (box.scrollWidth > box.clientWidth + 0.5 &&
              !['visible', 'hidden', 'clip'].includes(getComputedStyle(box).overflowX)) ||
            (box.matches('.mantine-ScrollArea-scrollbar[data-orientation="horizontal"]') &&
              box.getClientRects().length > 0 &&
              box.dataset.state !== 'hidden'),
        )
        .map((box) => box.className);
      return { cutBy, scrolling };
    });
    assert.deepEqual(cutBy, [], `"${label}" is cut while hovered`);
    assert.deepEqual(scrolling, [], `the column scrolls sideways while "${label}" is hovered`);
  }
  await context.close();
});
