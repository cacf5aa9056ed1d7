import { http } from 'msw';
import type { Booking } from '../bookings/api';
import type { Payment, PaymentStatusRecord, UnmatchedPayment } from '../payments/api';
import type { PendingApplicant } from '../staff/api';
import { nextId } from './inventory';
import { API, server } from './server';
import { newLog, perProperty, recorder, type ServiceLog } from './serviceLog';

export function booking(fields: Partial<Booking> & Pick<Booking, 'id'>): Booking {
  return {
    bookingCode: `BK-${fields.id.toUpperCase()}`,
    status: 'confirmed',
    guestFirstName: 'Amina',
    guestLastName: 'Otieno',
    guestEmail: 'amina@example.com',
    guestPhone: '0712345678',
    checkInDate: '2025-03-05',
    checkOutDate: '2025-03-08',
    numAdults: 2,
    numChildren: 0,
    numRooms: 1,
    roomNumbers: [],
    roomTypeId: 'type-deluxe',
    subtotal: 30000,
    amountPaid: 0,
    balanceDue: 30000,
    currency: 'KES',
    specialRequests: '',
    ...fields,
  };
}

export function payment(fields: Partial<Payment> & Pick<Payment, 'id'>): Payment {
  return {
    type: 'deposit',
    amount: 5000,
    currency: 'KES',
    provider: 'mpesa',
    status: 'completed',
    mpesaReceiptNumber: null,
    phoneNumber: '254712345678',
    ...fields,
  };
}

/** What one property's front desk holds. */
export interface PropertyFrontDesk {
  bookings: Booking[];
  /** A booking's payments, by booking id. */
  payments: Record<string, Payment[]>;
  manual: Payment[];
  unmatched: UnmatchedPayment[];
}

export interface FrontDeskStart extends Partial<PropertyFrontDesk> {
  /** What other properties start with; any other property starts empty. */
  elsewhere?: Record<string, Partial<PropertyFrontDesk>>;
  applicants?: PendingApplicant[];
  /** The status answers of a booking code in turn; the last one repeats. */
  statuses?: Record<string, PaymentStatusRecord[]>;
  /** The room number behind a room id, for assignments. */
  roomNumberOf?: (roomId: string) => string;
}

/** What the fake service holds; the records are those of the property the test signed in to. */
export interface FrontDesk extends ServiceLog, PropertyFrontDesk {
  frontDeskOf: (propertyId: string) => PropertyFrontDesk;
  applicants: PendingApplicant[];
  statuses: Record<string, PaymentStatusRecord[]>;
  /** The Authorization header of every public payment call, null when absent. */
  publicAuth: Array<string | null>;
}

const matches = (b: Booking, text: string) =>
  [
    b.guestFirstName,
    b.guestLastName,
    `${b.guestFirstName} ${b.guestLastName}`,
    b.guestEmail,
    b.guestPhone,
    b.bookingCode,
  ].some((field) => field.toLowerCase().includes(text.toLowerCase()));

/**
 * The service's bookings and payments, kept per property in memory and
 * answered at the network layer; every request is recorded.
 */
export function fakeFrontDesk(start: FrontDeskStart = {}, log: ServiceLog = newLog()): FrontDesk {
  const held = (data: Partial<PropertyFrontDesk> = {}): PropertyFrontDesk => ({
    bookings: structuredClone(data.bookings ?? []),
    payments: structuredClone(data.payments ?? {}),
    manual: structuredClone(data.manual ?? []),
    unmatched: structuredClone(data.unmatched ?? []),
  });
  const elsewhere = Object.fromEntries(Object.entries(start.elsewhere ?? {}).map(([id, data]) => [id, held(data)]));
  const stores = perProperty(held(start), elsewhere, held);
  const desk = Object.defineProperties(log, {
    frontDeskOf: { value: stores.of },
    bookings: { get: () => stores.home().bookings },
    payments: { get: () => stores.home().payments },
    manual: { get: () => stores.home().manual },
    unmatched: { get: () => stores.home().unmatched },
    applicants: { value: structuredClone(start.applicants ?? []) },
    statuses: { value: structuredClone(start.statuses ?? {}) },
    publicAuth: { value: [] },
  }) as FrontDesk;
  const { record, answer, ok, missing } = recorder(desk);
  const roomNumberOf = start.roomNumberOf ?? ((roomId: string) => roomId.replace(/^room-/, ''));

  const find = (url: URL, id: unknown) => stores.forRequest(url).bookings.find((b) => b.id === id);

  server.use(
    http.get(`${API}/admin/bookings`, async ({ request }) => {
      const { url, path } = await record(request);
      const q = url.searchParams;
      const hits = stores
        .forRequest(url)
        .bookings.filter(
          (b) =>
            (!q.get('status') || b.status === q.get('status')) &&
            (!q.get('from') || b.checkInDate >= q.get('from')!) &&
            (!q.get('to') || b.checkInDate <= q.get('to')!) &&
            (!q.get('search') || matches(b, q.get('search')!)) &&
            (!q.get('roomNumber') || b.roomNumbers.includes(q.get('roomNumber')!)),
        );
      const page = Number(q.get('page') ?? 1);
      const pageSize = Number(q.get('pageSize') ?? 20);
      return answer(path, hits.slice((page - 1) * pageSize, page * pageSize), {
        meta: { total: hits.length, pageSize },
      });
    }),
    http.get(`${API}/admin/bookings/:id`, async ({ request, params }) => {
      const { url, path } = await record(request);
      const found = find(url, params.id);
      return found ? answer(path, found) : missing();
    }),
    http.patch(`${API}/admin/bookings/:id/status`, async ({ request, params }) => {
      const { url, body } = await record(request);
      const found = find(url, params.id);
      if (!found) return missing();
      found.status = body.status as Booking['status'];
      return ok(found);
    }),
    http.post(`${API}/admin/bookings/:id/assign-room`, async ({ request, params }) => {
      const { url, body } = await record(request);
      const found = find(url, params.id);
      if (!found) return missing();
      found.roomNumbers.push(roomNumberOf(String(body.roomId)));
      return ok();
    }),
    http.post(`${API}/admin/bookings/manual`, async ({ request }) => {
      const { url, body } = await record(request);
      const id = nextId('walkin');
      const created = booking({
        ...(body as Partial<Booking>),
        id,
        bookingCode: `WI-${id.toUpperCase()}`,
        status: 'pending_payment',
      });
      stores.forRequest(url).bookings.unshift(created);
      return ok(created, 201);
    }),
    http.post(`${API}/admin/bookings/:id/record-payment`, async ({ request, params }) => {
      const { url, body } = await record(request);
      const found = find(url, params.id);
      if (!found) return missing();
      found.amountPaid = Number(found.amountPaid) + Number(body.amount);
      found.balanceDue = Number(found.balanceDue) - Number(body.amount);
      (stores.forRequest(url).payments[found.id] ??= []).push(
        payment({ id: nextId('pay'), type: 'balance', amount: Number(body.amount), provider: 'cash' }),
      );
      return ok();
    }),
    http.get(`${API}/admin/payments`, async ({ request }) => {
      const { url, path } = await record(request);
      const here = stores.forRequest(url);
      if (url.searchParams.get('isManual') === 'true') return answer(path, here.manual);
      return answer(path, here.payments[url.searchParams.get('bookingId') ?? ''] ?? []);
    }),
    http.post(`${API}/admin/payments/:id/refund`, async ({ request }) => {
      await record(request);
      return ok({ id: nextId('refund'), status: 'requested', amount: 1 }, 201);
    }),
    http.patch(`${API}/admin/refunds/:id/status`, async ({ request }) => {
      await record(request);
      return ok();
    }),
    http.patch(`${API}/admin/payments/:id/verify-manual`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      here.manual = here.manual.filter((p) => p.id !== params.id);
      return ok();
    }),
    http.get(`${API}/admin/payments/unmatched`, async ({ request }) => {
      const { url, path } = await record(request);
      return answer(path, stores.forRequest(url).unmatched);
    }),
    http.post(`${API}/admin/payments/unmatched/:id/assign`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      here.unmatched = here.unmatched.filter((p) => p.id !== params.id);
      return ok();
    }),
    http.get(`${API}/admin/staff/pending`, async ({ request }) => {
      const { path } = await record(request);
      return answer(path, desk.applicants);
    }),
    http.post(`${API}/payments/mpesa/stkpush`, async ({ request }) => {
      desk.publicAuth.push(request.headers.get('Authorization'));
      await record(request);
      return ok({ checkoutRequestId: nextId('checkout') });
    }),
    http.get(`${API}/payments/:code/status`, async ({ request, params }) => {
      desk.publicAuth.push(request.headers.get('Authorization'));
      const { path } = await record(request);
      const queue = desk.statuses[String(params.code)] ?? [{ status: 'pending' }];
      const next = queue.length > 1 ? queue.shift()! : queue[0];
      return answer(path, next);
    }),
  );
  return desk;
}
