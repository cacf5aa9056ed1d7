// The payments page: guests' manual M-Pesa reports confirmed against the
// statement or rejected, and money with no booking linked to one by hand.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { callApi } from '../lib/api.mjs';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { isoDay, receiptCode, seedBooking, seedManualPayment, seedUnmatchedPayment } from '../lib/frontdesk.mjs';
import { seedRoomType, suffix, tokenOf } from '../lib/inventory.mjs';
import { stack } from '../lib/run-env.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';

const site = stack('main');
const property = PROPERTIES[0].value;

/** The card of one payment, found by a text it holds. */
const cardWith = (page, text) => page.locator('.mantine-Paper-root').filter({ hasText: text });

describe('payments page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'admin', property });
  });

  it('confirms one manual payment, rejects another and links an unmatched one to a booking', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Payments ${tag}`, slug: `payments-${tag}` });
    const booking = await seedBooking(site, {
      property,
      roomTypeId: type.id,
      checkIn: isoDay(20),
      checkOut: isoDay(22),
      firstName: `Payer${tag}`,
    });
    const [good, bad, loose] = [receiptCode(), receiptCode(), receiptCode()];
    await seedManualPayment(site, { bookingCode: booking.code, phone: '0711222333', receipt: good, amount: 1000 });
    await seedManualPayment(site, { bookingCode: booking.code, phone: '0711222444', receipt: bad, amount: 2000 });
    await seedUnmatchedPayment(site, { property, receipt: loose, amount: 1500, phone: '254711555666' });

    await page.goto('/payments');
    await page.getByRole('heading', { name: 'Payments', exact: true }).waitFor();
    await cardWith(page, good).waitFor();
    await cardWith(page, loose).waitFor();
    await screenshot(page, 'payments-1-waiting');

    await cardWith(page, bad).getByRole('button', { name: 'Reject', exact: true }).click();
    await page.getByText('Payment rejected.', { exact: true }).waitFor();
    await cardWith(page, bad).waitFor({ state: 'detached' });
    await cardWith(page, good).getByRole('button', { name: 'Confirm - Matches Statement', exact: true }).click();
    await page.getByText('Payment confirmed.', { exact: true }).waitFor();
    await cardWith(page, good).waitFor({ state: 'detached' });

    const linkCard = cardWith(page, loose);
    await linkCard.getByRole('textbox').fill(booking.id);
    await linkCard.getByRole('button', { name: 'Link to Booking', exact: true }).click();
    await page.getByText('Payment linked to booking.', { exact: true }).waitFor();
    await linkCard.waitFor({ state: 'detached' });
    await screenshot(page, 'payments-2-settled');

    const stored = await callApi(site, 'GET', `/admin/bookings/${booking.id}`, { token });
    assert.equal(Number(stored.body.data.amountPaid), 2500);
    const payments = await callApi(site, 'GET', `/admin/payments?bookingId=${booking.id}`, { token });
    const byReceipt = Object.fromEntries(payments.body.data.map((p) => [p.mpesaReceiptNumber, p.status]));
    assert.deepEqual([byReceipt[good], byReceipt[bad], byReceipt[loose]], ['completed', 'failed', 'completed']);
    await context.close();
  });
});
