// Bookings and payments that the front-desk flows start from, written by the
// test tool into a stack's data folder while the service runs.
import { runEnv } from './run-env.mjs';
import { runTestkit } from './service.mjs';

/** The UTC calendar date `days` from today, "YYYY-MM-DD". */
export const isoDay = (days) => new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);

/** A booking on the given dates; resolves with { id, code }. */
export async function seedBooking(
  site,
  { property, roomTypeId, checkIn, checkOut, status, paid, firstName, lastName = 'Otieno', email, phone },
) {
  const args = ['booking', '--data-dir', site.dataDir, '--property', property, '--room-type', roomTypeId];
  args.push('--check-in', checkIn, '--check-out', checkOut, '--last-name', lastName);
  if (status) args.push('--status', status);
  if (paid) args.push('--paid', String(paid));
  if (firstName) args.push('--first-name', firstName);
  if (email) args.push('--email', email);
  if (phone) args.push('--phone', phone);
  const [id, code] = (await runTestkit(runEnv().testkit, args)).split(' ');
  return { id, code };
}

/** A guest's report of a manual M-Pesa payment, pending verification; resolves with its id. */
export const seedManualPayment = (site, { bookingCode, phone, receipt, amount }) =>
  runTestkit(runEnv().testkit, [
    'manual-payment',
    '--data-dir',
    site.dataDir,
    '--booking-code',
    bookingCode,
    '--phone',
    phone,
    '--receipt',
    receipt,
    '--amount',
    String(amount),
  ]);

/** Money received with no booking to match, for one property; resolves with its id. */
export const seedUnmatchedPayment = (site, { property, receipt, amount, phone }) =>
  runTestkit(runEnv().testkit, [
    'unmatched-payment',
    '--data-dir',
    site.dataDir,
    '--receipt',
    receipt,
    '--amount',
    String(amount),
    '--phone',
    phone,
    '--property',
    property,
  ]);

/** A receipt code of the form M-Pesa uses, unique per call. */
export const receiptCode = () =>
  `Q${Math.random().toString(36).slice(2, 11).toUpperCase().padEnd(9, 'X')}`.replace(/[^A-Z0-9]/g, 'X');
