import { http } from 'msw';
import type { PendingApplicant, StaffAccount } from '../staff/api';
import type { PropertySettings } from '../settings/api';
import type { OccupancyRow, RevenueRow } from '../reports/api';
import { nextId } from './inventory';
import { API, server } from './server';
import { newLog, perProperty, recorder, type ServiceLog } from './serviceLog';

export interface StaffService extends ServiceLog {
  accounts: StaffAccount[];
  applicants: PendingApplicant[];
}

/** The staff and applicant calls, held in memory: one list for the whole group. */
export function fakeStaff(
  start: { accounts?: StaffAccount[]; applicants?: PendingApplicant[] } = {},
  log: ServiceLog = newLog(),
): StaffService {
  const held = Object.assign(log, {
    accounts: structuredClone(start.accounts ?? []),
    applicants: structuredClone(start.applicants ?? []),
  });
  const { record, answer, ok, missing } = recorder(held);
  server.use(
    http.get(`${API}/admin/staff`, async ({ request }) => {
      const { url, path } = await record(request);
      const property = url.searchParams.get('propertyId');
      return answer(
        path,
        held.accounts.filter((a) => !property || a.propertyId === property),
      );
    }),
    http.post(`${API}/admin/staff`, async ({ request }) => {
      const { body } = await record(request);
      const created = { id: nextId('account'), ...(body as object), isActive: false } as StaffAccount;
      held.accounts.push(created);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/staff/:id`, async ({ request, params }) => {
      const { body } = await record(request);
      const account = held.accounts.find((a) => a.id === params.id);
      if (!account) return missing();
      Object.assign(account, body);
      return ok(account);
    }),
    http.delete(`${API}/admin/staff/:id`, async ({ request, params }) => {
      await record(request);
      const account = held.accounts.find((a) => a.id === params.id);
      if (!account) return missing();
      account.isActive = false;
      return ok(account);
    }),
    http.get(`${API}/admin/staff/pending`, async ({ request }) => {
      const { path } = await record(request);
      return answer(path, held.applicants);
    }),
    http.post(`${API}/admin/staff/pending/:id/invite`, async ({ request, params }) => {
      await record(request);
      if (!held.applicants.some((a) => a.id === params.id)) return missing();
      held.applicants = held.applicants.filter((a) => a.id !== params.id);
      return ok(null, 201);
    }),
    http.delete(`${API}/admin/staff/pending/:id`, async ({ request, params }) => {
      await record(request);
      if (!held.applicants.some((a) => a.id === params.id)) return missing();
      held.applicants = held.applicants.filter((a) => a.id !== params.id);
      return ok();
    }),
  );
  return held;
}

export interface Reports {
  occupancy: OccupancyRow[];
  revenue: RevenueRow[];
}

/** Both reports, per property; every request is recorded with its query. */
export function fakeReports(
  start: Partial<Reports> & { elsewhere?: Record<string, Partial<Reports>> } = {},
  log: ServiceLog = newLog(),
) {
  const held = (data: Partial<Reports> = {}): Reports => ({
    occupancy: structuredClone(data.occupancy ?? []),
    revenue: structuredClone(data.revenue ?? []),
  });
  const elsewhere = Object.fromEntries(Object.entries(start.elsewhere ?? {}).map(([id, data]) => [id, held(data)]));
  const stores = perProperty(held(start), elsewhere, held);
  const { record, answer } = recorder(log);
  server.use(
    http.get(`${API}/admin/reports/occupancy`, async ({ request }) => {
      const { url, path } = await record(request);
      return answer(path, stores.forRequest(url).occupancy);
    }),
    http.get(`${API}/admin/reports/revenue`, async ({ request }) => {
      const { url, path } = await record(request);
      return answer(path, stores.forRequest(url).revenue);
    }),
  );
  return log;
}

export const settingsOf = (fields: Partial<PropertySettings> = {}): PropertySettings => ({
  name: 'Larkspur Hotel',
  contactEmail: null,
  contactPhone: null,
  address: null,
  checkInTime: null,
  checkOutTime: null,
  ...fields,
});

/** The property settings per property, and the callback registration. */
export function fakeSettings(
  start: { home?: PropertySettings; elsewhere?: Record<string, PropertySettings> } = {},
  log: ServiceLog = newLog(),
) {
  const stores = perProperty(structuredClone(start.home ?? settingsOf()), structuredClone(start.elsewhere ?? {}), () =>
    settingsOf({ name: 'Elsewhere' }),
  );
  const { record, answer, ok } = recorder(log);
  server.use(
    http.get(`${API}/admin/property`, async ({ request }) => {
      const { url, path } = await record(request);
      return answer(path, stores.forRequest(url));
    }),
    http.patch(`${API}/admin/property`, async ({ request }) => {
      const { url, body } = await record(request);
      const here = stores.forRequest(url);
      // The service clears a field sent empty.
      for (const [key, value] of Object.entries(body)) {
        (here as unknown as Record<string, unknown>)[key] = value === '' ? null : value;
      }
      return ok(here);
    }),
    http.post(`${API}/admin/mpesa/register-c2b-urls`, async ({ request }) => {
      await record(request);
      return ok({ responseDescription: 'Success' });
    }),
  );
  return Object.assign(log, { of: stores.of });
}
