// The front desk's pages read whole at 1024, 900 and 768 px with the names
// people really have and one of 200 letters: codes, dates, amounts and phones
// on one line, no ordinary word broken, nothing out of its card, no page
// wider than the window.
import { it } from 'node:test';
import assert from 'node:assert/strict';
import { callApi } from '../lib/api.mjs';
import { useBrowser } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { isoDay, receiptCode, seedBooking, seedManualPayment, seedUnmatchedPayment } from '../lib/frontdesk.mjs';
import { seedRoomType, suffix, tokenOf } from '../lib/inventory.mjs';
import { names, once, openAtWork, readingProblems, shownDate } from '../lib/reading.mjs';
import { stack } from '../lib/run-env.mjs';

// A stack of its own: its 200-letter names stay out of the other flows' lists.
const site = stack('widths');
const property = PROPERTIES[0];
const handle = useBrowser();
const tag = suffix();
const { person, email30, huge } = names(tag);
const phones = ['+254722000123', '0733111222'];
const values = {};

const seeded = once(async () => {
  const { context, page } = await openAtWork(handle.browser, site, property, '/dashboard');
  const token = await tokenOf(page);
  const propertyId = property.value;
  const type = await seedRoomType(site, token, {
    name: 'Garden Deluxe Twin with Balcony View',
    slug: `garden-${tag}`,
    propertyId,
  });
  const stay = (from, nights, fields) => ({
    property: propertyId,
    roomTypeId: type.id,
    checkIn: isoDay(from),
    checkOut: isoDay(from + nights),
    paid: 4500,
    ...fields,
  });
  const bookings = [
    stay(0, 3, { ...person, email: email30, phone: phones[0], status: 'checked_in' }),
    stay(-1, 2, { firstName: huge, email: `${huge}@larkspur.test`, phone: phones[1], status: 'checked_in' }),
    // Due yesterday: the dashboard's "Needs Attention".
    stay(-1, 4, { firstName: 'Amina', lastName: 'Hassan', email: 'amina.hassan@larkspur.test', status: 'confirmed' }),
    stay(10, 2, { firstName: 'Brian', lastName: 'Kiprotich', status: 'pending_payment', paid: 0 }),
    stay(12, 5, { ...person, email: email30, status: 'cancelled' }),
  ];
  const listed = [];
  const codes = [];
  for (const booking of bookings) {
    const { id, code } = await seedBooking(site, booking);
    codes.push(code);
    const { data } = (await callApi(site, 'GET', `/admin/bookings/${id}?propertyId=${propertyId}`, { token })).body;
    listed.push(code, shownDate(data.checkInDate), shownDate(data.checkOutDate));
    listed.push(`${data.amountPaid} / ${data.subtotal} ${data.currency}`);
  }
  values.bookings = listed;
  values.dashboard = listed;
  values['in-house'] = [...phones, ...bookings.slice(0, 2).flatMap((b) => [b.checkIn, b.checkOut])];

  const receipts = [receiptCode(), receiptCode()];
  await seedManualPayment(site, { bookingCode: codes[2], phone: '254722000123', receipt: receipts[0], amount: 2500 });
  await seedUnmatchedPayment(site, {
    property: propertyId,
    receipt: receipts[1],
    amount: 12500,
    phone: '254733111222',
  });
  values.payments = [...receipts, '254722000123', '254733111222'];
  await context.close();
});

const PAGES = [
  ['bookings', '/bookings', (page) => page.getByText(email30).first()],
  ['dashboard', '/dashboard', (page) => page.getByText(/^Needs Attention - /)],
  ['in-house', '/in-house', (page) => page.getByText(phones[0])],
  ['payments', '/payments', (page) => page.getByText('Link to Booking').first()],
];

for (const [name, path, ready] of PAGES) {
  it(`reads the ${name} page whole at 1024, 900 and 768 px`, async () => {
    await seeded();
    const { context, page } = await openAtWork(handle.browser, site, property, path);
    await ready(page).waitFor();
    assert.deepEqual(await readingProblems(page, values[name], `widths-${name}`), []);
    await context.close();
  });
}
