// The front desk's bookings page against the real service and its built-in
// M-Pesa simulator: walk-ins paid by prompt, a failed prompt, one stay
// taken from check-in (asked first, with a balance) to check-out, and money
// that came for a stay cancelled while its prompt was out, refunded.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { callApi } from '../lib/api.mjs';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { isoDay, seedBooking } from '../lib/frontdesk.mjs';
import { choose, rowWith, seedRoom, seedRoomType, showsAllOf, suffix, tokenOf } from '../lib/inventory.mjs';
import { assertWhole, atWidth, longWord } from '../lib/geometry.mjs';
import { stack } from '../lib/run-env.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';

const site = stack('main');

/** Resolves once `condition` holds, checked every 50 ms, or fails after 10 s. */
async function until(condition) {
  for (const started = Date.now(); !condition(); await new Promise((resolve) => setTimeout(resolve, 50))) {
    if (Date.now() - started > 10000) throw new Error('the condition never held');
  }
}
const property = PROPERTIES[0].value;

/** Opens the walk-in dialog and fills the booking form for a guest named `firstName`. */
async function fillWalkIn(page, { type, firstName, phone, payment }) {
  await page.getByRole('button', { name: 'Walk-in booking', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'New Walk-in / Manual Booking' });
  await choose(page, dialog, 'Room Type', `${type.name} (${type.basePrice})`);
  await dialog.getByRole('textbox', { name: 'Check-in' }).fill(isoDay(10));
  await dialog.getByRole('textbox', { name: 'Check-out' }).fill(isoDay(12));
  await dialog.getByRole('textbox', { name: 'First name' }).fill(firstName);
  await dialog.getByRole('textbox', { name: 'Last name' }).fill('Otieno');
  await dialog.getByRole('textbox', { name: 'Email' }).fill(`${firstName.toLowerCase()}@e2e.brimhale.test`);
  await dialog.getByRole('textbox', { name: 'Phone', exact: true }).fill(phone);
  await choose(page, dialog, 'Payment', payment);
  return dialog;
}

describe('bookings page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property });
  });

  it('takes a walk-in paid by prompt to confirmed, and offers to try again after a failed prompt', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Walk-in Suite ${tag}`, slug: `walk-in-${tag}` });
    await page.goto('/bookings');

    const paid = `Paid${tag}`;
    let dialog = await fillWalkIn(page, {
      type,
      firstName: paid,
      phone: '0712345678',
      payment: 'Send M-Pesa prompt now',
    });
    await dialog.getByRole('button', { name: 'Create & Continue to Payment', exact: true }).click();
    await dialog.getByText("created. Send a payment prompt to the guest's phone.").waitFor();
    assert.equal(await dialog.getByRole('textbox', { name: 'Phone number' }).inputValue(), '0712345678');
    await choose(page, dialog, 'Amount to request', 'Full amount');
    await dialog.getByRole('button', { name: 'Send M-Pesa Prompt', exact: true }).click();
    await dialog.getByText('Waiting for the guest to complete payment on their phone...').waitFor();
    await dialog.getByText('Payment received', { exact: true }).waitFor({ timeout: 20000 });
    await dialog.getByText(/^Receipt: /).waitFor();
    await screenshot(page, 'bookings-1-walk-in-paid');
    await dialog.getByRole('button', { name: 'Done', exact: true }).click();
    await dialog.waitFor({ state: 'hidden' });
    const paidRow = rowWith(page, `${paid} Otieno`);
    await paidRow.getByText('confirmed', { exact: true }).waitFor();

    const failed = `Failed${tag}`;
    dialog = await fillWalkIn(page, {
      type,
      firstName: failed,
      phone: '0712345000',
      payment: 'Send M-Pesa prompt now',
    });
    await dialog.getByRole('button', { name: 'Create & Continue to Payment', exact: true }).click();
    await dialog.getByRole('button', { name: 'Send M-Pesa Prompt', exact: true }).click();
    await dialog.getByText('Payment failed or was cancelled', { exact: true }).waitFor({ timeout: 20000 });
    await screenshot(page, 'bookings-2-prompt-failed');
    await dialog.getByRole('button', { name: 'Try Again', exact: true }).click();
    assert.equal(await dialog.getByRole('textbox', { name: 'Phone number' }).inputValue(), '0712345000');
    await dialog.getByRole('button', { name: 'Skip for now', exact: true }).click();
    await dialog.waitFor({ state: 'hidden' });
    await rowWith(page, `${failed} Otieno`).getByText('pending payment', { exact: true }).waitFor();
    await screenshot(page, 'bookings-3-list');
    await context.close();
  });

  it('checks a guest in after asking, assigns a room, takes cash, refunds and checks out', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Stay Suite ${tag}`, slug: `stay-${tag}` });
    const roomNumber = `S${tag}`;
    await seedRoom(site, token, { roomTypeId: type.id, roomNumber });
    const guest = `Stay${tag}`;
    const stay = await seedBooking(site, {
      property,
      roomTypeId: type.id,
      checkIn: isoDay(0),
      checkOut: isoDay(2),
      status: 'confirmed',
      paid: 4000,
      firstName: guest,
    });

    await page.goto('/bookings');
    await page.getByRole('textbox', { name: 'Search bookings' }).fill(stay.code);
    await rowWith(page, stay.code).getByRole('button', { name: 'View', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: new RegExp(stay.code) });
    await dialog.getByText('Balance due: 6000 KES').waitFor();

    // A balance is owed: the check-in asks first; declined, nothing moves.
    const asked = [];
    page.once('dialog', (confirm) => {
      asked.push(confirm.message());
      void confirm.dismiss();
    });
    await dialog.getByRole('button', { name: 'Mark checked in', exact: true }).click();
    await until(() => asked.length === 1);
    assert.deepEqual(asked, ['This guest still owes 6000 KES. Check in anyway?']);
    page.once('dialog', (confirm) => {
      asked.push(confirm.message());
      void confirm.accept();
    });
    await dialog.getByRole('button', { name: 'Mark checked in', exact: true }).click();
    await page.getByText('Booking updated to checked in.', { exact: true }).waitFor();
    assert.equal(asked.length, 2);
    await dialog.getByRole('button', { name: 'Mark checked out', exact: true }).waitFor();

    await choose(page, dialog, 'Room', `Room ${roomNumber}`);
    await dialog.getByRole('button', { name: 'Assign', exact: true }).click();
    await page.getByText('Room assigned.', { exact: true }).waitFor();
    await dialog.getByText(`Room: ${roomNumber}`, { exact: true }).waitFor();

    await dialog.getByRole('textbox', { name: 'Cash amount' }).fill('6000');
    await dialog.getByRole('button', { name: 'Record Cash', exact: true }).click();
    await page.getByText('Cash payment recorded.', { exact: true }).waitFor();
    await dialog.getByText('Balance due: 6000 KES').waitFor({ state: 'detached' });
    await screenshot(page, 'bookings-4-stay');

    await dialog.getByRole('tab', { name: 'Payments & Refunds' }).click();
    const cash = dialog.locator('[aria-label^="Payment "]').filter({ hasText: '6000 KES' });
    await cash.getByRole('textbox', { name: 'Amount' }).fill('1500');
    await cash.getByRole('textbox', { name: 'Reason' }).fill('Left a night early');
    await cash.getByRole('button', { name: 'Refund', exact: true }).click();
    await cash.getByText('requested', { exact: true }).waitFor();
    await cash.getByRole('button', { name: 'Mark completed', exact: true }).click();
    await page.getByText('Refund completed.', { exact: true }).waitFor();
    await cash.getByText('completed', { exact: true }).first().waitFor();
    await screenshot(page, 'bookings-5-refund');

    await dialog.getByRole('tab', { name: 'Details & Actions' }).click();
    await dialog.getByRole('button', { name: 'Mark checked out', exact: true }).click();
    await page.getByText('Booking updated to checked out.', { exact: true }).waitFor();
    await dialog.getByText('No further transitions available.').waitFor();
    await page.keyboard.press('Escape');
    await rowWith(page, stay.code).getByText('checked out', { exact: true }).waitFor();
    await context.close();
  });

  it('counts the money of a prompt paid after the stay was cancelled, and refunds it from the dialog', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Late Suite ${tag}`, slug: `late-${tag}` });
    const stay = await seedBooking(site, {
      property,
      roomTypeId: type.id,
      checkIn: isoDay(30),
      checkOut: isoDay(32),
      status: 'confirmed',
      paid: 4000,
      firstName: `Late${tag}`,
    });

    await page.goto('/bookings');
    await page.getByRole('textbox', { name: 'Search bookings' }).fill(stay.code);
    await rowWith(page, stay.code).getByRole('button', { name: 'View', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: new RegExp(stay.code) });
    await dialog.getByRole('textbox', { name: 'M-Pesa phone number' }).fill('0712345678');
    await dialog.getByRole('button', { name: 'Send Prompt', exact: true }).click();
    await dialog.getByText('Waiting for guest to complete payment on their phone...').waitFor();
    // Cancelled while the prompt is on the guest's phone; the guest pays anyway.
    await dialog.getByRole('button', { name: 'Mark cancelled', exact: true }).click();
    await page.getByText('Booking updated to cancelled.', { exact: true }).waitFor();
    // Paid, the booking is read again and the collection leaves with its line.
    await dialog.getByText('Paid: 10000 - Balance: 0').waitFor({ timeout: 20000 });
    await dialog.getByText('Collect outstanding balance').waitFor({ state: 'detached' });
    await screenshot(page, 'bookings-5a-paid-after-cancel');

    await dialog.getByRole('tab', { name: 'Payments & Refunds' }).click();
    const prompted = dialog.locator('[aria-label^="Payment "]').filter({ hasText: 'receipt' });
    await prompted.getByText('completed', { exact: true }).waitFor();
    await prompted.getByRole('textbox', { name: 'Amount' }).fill('6000');
    await prompted.getByRole('textbox', { name: 'Reason' }).fill('Paid after the stay was cancelled');
    await prompted.getByRole('button', { name: 'Refund', exact: true }).click();
    await prompted.getByText('requested', { exact: true }).waitFor();
    await prompted.getByRole('button', { name: 'Mark completed', exact: true }).click();
    await page.getByText('Refund completed.', { exact: true }).waitFor();
    await screenshot(page, 'bookings-5b-late-money-refunded');

    const held = await callApi(site, 'GET', `/admin/bookings/${stay.id}`, { token });
    assert.equal(held.body.data.status, 'cancelled');
    assert.equal(held.body.data.amountPaid, 4000);
    const unmatched = await callApi(site, 'GET', '/admin/payments/unmatched', { token });
    assert.deepEqual(
      unmatched.body.data.filter((u) => u.billReference === stay.code),
      [],
      'money for a booking is never filed as unmatched',
    );
    await context.close();
  });

  it('keeps every status badge and every row button whole at 1024 and 768 px, a 200-letter e-mail included', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Narrow Suite ${tag}`, slug: `narrow-${tag}` });
    // Each on its own nights: the type has three rooms.
    const stay = (index) => ({
      property,
      roomTypeId: type.id,
      checkIn: isoDay(20 + 3 * index),
      checkOut: isoDay(22 + 3 * index),
      paid: 1000,
    });
    const statuses = ['pending_payment', 'confirmed', 'checked_in', 'checked_out', 'cancelled', 'no_show', 'expired'];
    for (const [index, status] of statuses.entries()) {
      await seedBooking(site, { ...stay(index), status, firstName: `Narrow${tag}` });
    }
    const email = `${longWord(180, tag)}@e2e.brimhale.test`;
    const long = await seedBooking(site, { ...stay(8), status: 'checked_out', firstName: longWord(98, tag), email });

    await page.goto('/bookings');
    await rowWith(page, long.code).waitFor();
    const results = page.locator('.mantine-Paper-root').filter({ has: page.getByRole('table') });
    await atWidth(page, 1024);
    assert.ok(await showsAllOf(results.locator('.table-responsive')), 'the table is wider than its card at 1024 px');
    await assertWhole(results, results, 'on the bookings page at 1024 px');
    await screenshot(page, 'bookings-6-list-1024');
    // Seven columns with a badge, a bar and a button are wider than the card
    // here: the table scrolls sideways within it, the page does not.
    await atWidth(page, 768);
    assert.ok(await showsAllOf(page.locator('main main')), 'the page is wider than a 768 px window');
    await screenshot(page, 'bookings-6-list-768');
    await assertWhole(results, results, 'on the bookings page at 768 px', { scrolled: true });

    // The detail dialog's guest card holds the e-mail within its border.
    await rowWith(page, long.code).getByRole('button', { name: 'View', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: new RegExp(long.code) });
    const guest = dialog.locator('.mantine-Paper-root').filter({ hasText: 'GUEST' });
    await guest.getByText(email, { exact: true }).waitFor();
    assert.ok(await showsAllOf(guest), 'the e-mail runs out of the guest card');
    await assertWhole(dialog, dialog, 'in the detail dialog at 768 px');
    await screenshot(page, 'bookings-7-detail-768');
    await context.close();
  });
});
