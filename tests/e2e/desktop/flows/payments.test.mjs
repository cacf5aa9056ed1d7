// The payments page in the desktop app: the superadmin, at work on one
// property, rejects one guest-reported M-Pesa payment, confirms another and
// links money with no booking to one.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { runEnv, stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { callApi } from '../../lib/api.mjs';
import { isoDay, receiptCode, seedBooking, seedManualPayment, seedUnmatchedPayment } from '../../lib/frontdesk.mjs';
import { seedRoomType, suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, click, type, choose, storedAuth, waitUntil } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices } from '../lib/pages.mjs';

const site = stack('main');
const property = PROPERTIES[0];
const superadmin = { ...runEnv().admin, role: 'superadmin' };

// The card of one payment: the innermost paper that holds the text.
const CARD = `
const [text] = arguments;
return [...document.querySelectorAll('.mantine-Paper-root')].filter((paper) => paper.textContent.includes(text)).pop() || null;
`;

describe('payments in the desktop app', () => {
  const handle = useDesktop('payments');

  it('rejects one manual payment, confirms another and links an unmatched one to a booking', async () => {
    const { driver } = handle;
    await signIn(driver, superadmin);
    await closeUpdateNotices(driver);
    await choose(driver, 'Property', property.label);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const type_ = await seedRoomType(site, token, {
      name: `Payments ${tag}`,
      slug: `payments-${tag}`,
      propertyId: property.value,
    });
    const booking = await seedBooking(site, {
      property: property.value,
      roomTypeId: type_.id,
      checkIn: isoDay(20),
      checkOut: isoDay(22),
      firstName: `Payer${tag}`,
    });
    const [good, bad, loose] = [receiptCode(), receiptCode(), receiptCode()];
    await seedManualPayment(site, { bookingCode: booking.code, phone: '0711222333', receipt: good, amount: 1000 });
    await seedManualPayment(site, { bookingCode: booking.code, phone: '0711222444', receipt: bad, amount: 2000 });
    await seedUnmatchedPayment(site, { property: property.value, receipt: loose, amount: 1500, phone: '254711555666' });

    await openFromNavigation(driver, 'Payments Page', '/payments');
    await find(driver, 'heading', 'Payments');
    const card = (text) =>
      waitUntil(driver, async () => (await driver.executeScript(CARD, text)) ?? false, `no payment shows ${text}`);
    const cardGone = (text) =>
      waitUntil(driver, async () => (await driver.executeScript(CARD, text)) === null, `the payment ${text} stays`);
    await card(good);
    await card(loose);
    await screenshot(driver, 'desktop-payments-1-waiting');

    await click(driver, 'button', 'Reject', { within: await card(bad) });
    await find(driver, 'text', 'Payment rejected.');
    await cardGone(bad);
    await click(driver, 'button', 'Confirm - Matches Statement', { within: await card(good) });
    await find(driver, 'text', 'Payment confirmed.');
    await cardGone(good);

    const linkCard = await card(loose);
    await type(driver, `Booking for ${loose}`, booking.id, { within: linkCard });
    await click(driver, 'button', 'Link to Booking', { within: linkCard });
    await find(driver, 'text', 'Payment linked to booking.');
    await cardGone(loose);
    await screenshot(driver, 'desktop-payments-2-settled');

    const stored = await callApi(site, 'GET', `/admin/bookings/${booking.id}?propertyId=${property.value}`, { token });
    assert.equal(Number(stored.body.data.amountPaid), 2500);
    const payments = await callApi(
      site,
      'GET',
      `/admin/payments?bookingId=${booking.id}&propertyId=${property.value}`,
      { token },
    );
    const byReceipt = Object.fromEntries(payments.body.data.map((p) => [p.mpesaReceiptNumber, p.status]));
    assert.deepEqual([byReceipt[good], byReceipt[bad], byReceipt[loose]], ['completed', 'failed', 'completed']);
  });
});
