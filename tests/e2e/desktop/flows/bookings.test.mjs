// The front desk in the desktop app: a walk-in paid by the M-Pesa prompt,
// which the service's simulator completes; a prompt to a failing number; and
// a seeded stay checked in after the webview's confirm (declined first) and
// checked out.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { callApi } from '../../lib/api.mjs';
import { isoDay, seedBooking } from '../../lib/frontdesk.mjs';
import { seedRoomType, suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, gone, click, type, choose, answerDialog, storedAuth } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices, findOpenedDialog, valueOf } from '../lib/pages.mjs';

const site = stack('main');
const property = PROPERTIES[0].value;
const WALK_IN = 'New Walk-in / Manual Booking';

/** Opens the walk-in dialog, fills its first step for a prompt and goes on to the second. */
async function startWalkIn(driver, { type_, firstName, phone }) {
  await click(driver, 'button', 'Walk-in booking');
  const dialog = await findOpenedDialog(driver, WALK_IN);
  await choose(driver, 'Room Type', `${type_.name} (${type_.basePrice})`, { within: dialog });
  // The dates are typed; each field's calendar closes as focus moves on.
  await type(driver, 'Check-in', isoDay(10), { within: dialog });
  await type(driver, 'Check-out', isoDay(12), { within: dialog });
  await type(driver, 'First name', firstName, { within: dialog });
  await type(driver, 'Last name', 'Otieno', { within: dialog });
  await type(driver, 'Email', `${firstName.toLowerCase()}@e2e.brimhale.test`, { within: dialog });
  await type(driver, 'Phone', phone, { within: dialog });
  await choose(driver, 'Payment', 'Send M-Pesa prompt now', { within: dialog });
  await click(driver, 'button', 'Create & Continue to Payment', { within: dialog });
  await find(driver, 'text', "created. Send a payment prompt to the guest's phone.", { within: dialog, exact: false });
  assert.equal(await valueOf(driver, 'Phone number', { within: dialog }), phone);
  return dialog;
}

describe('bookings in the desktop app', () => {
  const handle = useDesktop('bookings');
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property });
  });

  it('takes a walk-in through the simulated M-Pesa prompt, checks a stay in after asking, and out', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const type_ = await seedRoomType(site, token, { name: `Walk-in Suite ${tag}`, slug: `walk-in-${tag}` });
    await openFromNavigation(driver, 'Bookings', '/bookings');
    await find(driver, 'heading', 'Bookings');

    const paid = `Paid${tag}`;
    let dialog = await startWalkIn(driver, { type_, firstName: paid, phone: '0712345678' });
    await choose(driver, 'Amount to request', 'Full amount', { within: dialog });
    await click(driver, 'button', 'Send M-Pesa Prompt', { within: dialog });
    await find(driver, 'text', 'Waiting for the guest to complete payment on their phone...', { within: dialog });
    // The simulator calls back after 2 s; the page reads the status every 3 s.
    await find(driver, 'text', 'Payment received', { within: dialog });
    await find(driver, 'text', 'Receipt: ', { within: dialog, exact: false });
    await screenshot(driver, 'desktop-bookings-1-walk-in-paid');
    await click(driver, 'button', 'Done', { within: dialog });
    await gone(driver, 'dialog', WALK_IN);
    const paidRow = await find(driver, 'row', `${paid} Otieno`);
    await find(driver, 'text', 'confirmed', { within: paidRow });

    const failed = `Failed${tag}`;
    dialog = await startWalkIn(driver, { type_, firstName: failed, phone: '0712345000' });
    await click(driver, 'button', 'Send M-Pesa Prompt', { within: dialog });
    await find(driver, 'text', 'Payment failed or was cancelled', { within: dialog });
    await screenshot(driver, 'desktop-bookings-2-prompt-failed');
    await click(driver, 'button', 'Try Again', { within: dialog });
    assert.equal(await valueOf(driver, 'Phone number', { within: dialog }), '0712345000');
    await click(driver, 'button', 'Skip for now', { within: dialog });
    await gone(driver, 'dialog', WALK_IN);
    await find(driver, 'text', 'pending payment', { within: await find(driver, 'row', `${failed} Otieno`) });
    await screenshot(driver, 'desktop-bookings-3-list');

    // A stay that owes 6000 of 10000 KES: its check-in asks first.
    const stay = await seedBooking(site, {
      property,
      roomTypeId: type_.id,
      checkIn: isoDay(0),
      checkOut: isoDay(2),
      status: 'confirmed',
      paid: 4000,
      firstName: `Stay${tag}`,
    });
    await type(driver, 'Search bookings', stay.code);
    await click(driver, 'button', 'View', { within: await find(driver, 'row', stay.code) });
    const detail = await findOpenedDialog(driver, stay.code, { exact: false });
    await find(driver, 'text', 'Balance due: 6000 KES', { within: detail });
    const statusOf = async () => (await callApi(site, 'GET', `/admin/bookings/${stay.id}`, { token })).body.data.status;

    await click(driver, 'button', 'Mark checked in', { within: detail });
    assert.equal(await answerDialog(driver, false), 'This guest still owes 6000 KES. Check in anyway?');
    await find(driver, 'button', 'Mark checked in', { within: detail });
    assert.equal(await statusOf(), 'confirmed');
    await click(driver, 'button', 'Mark checked in', { within: detail });
    assert.equal(await answerDialog(driver, true), 'This guest still owes 6000 KES. Check in anyway?');
    await find(driver, 'text', 'Booking updated to checked in.');
    assert.equal(await statusOf(), 'checked_in');

    await type(driver, 'Cash amount', '6000', { within: detail });
    await click(driver, 'button', 'Record Cash', { within: detail });
    await find(driver, 'text', 'Cash payment recorded.');
    await gone(driver, 'text', 'Balance due: 6000 KES', { within: detail });
    await screenshot(driver, 'desktop-bookings-4-checked-in');
    await click(driver, 'button', 'Mark checked out', { within: detail });
    await find(driver, 'text', 'Booking updated to checked out.');
    await find(driver, 'text', 'No further transitions available.', { within: detail });
    assert.equal(await statusOf(), 'checked_out');
  });
});
