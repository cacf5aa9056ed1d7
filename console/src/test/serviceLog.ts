import { delay, HttpResponse } from 'msw';
import { useAuthStore } from '../auth/useAuthStore';
import { API } from './server';

export interface Call {
  method: string;
  path: string;
  /** The query string as sent, "" when none. */
  search: string;
  body?: unknown;
}

/** What the fake service saw, shared by the fakes of one test. */
export interface ServiceLog {
  calls: Call[];
  /** Requests and list answers in the order they happened ("GET /admin/rooms", "answered GET /admin/rooms"), for ordering checks. */
  events: string[];
  /** Milliseconds each read waits before it answers. */
  listDelay: number;
  /** While set, every read waits for it before it answers. */
  gate: Promise<void> | null;
}

export const newLog = (): ServiceLog => ({ calls: [], events: [], listDelay: 0, gate: null });

/** Holds every read's answer until the returned function is called. */
export function holdReads(log: ServiceLog): () => void {
  let release = () => {};
  log.gate = new Promise<void>((resolve) => {
    release = () => {
      log.gate = null;
      resolve();
    };
  });
  return release;
}

/** A refusal as the service words it. */
export const refusal = (message: string, status = 400) =>
  HttpResponse.json({ success: false, error: { message, code: 'BAD_REQUEST' } }, { status });

export function recorder(log: ServiceLog) {
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const path = url.pathname.slice(new URL(API).pathname.length);
    const text = request.method === 'GET' ? '' : await request.clone().text();
    let body: unknown;
    if (text !== '' && !request.headers.get('Content-Type')?.startsWith('multipart/')) body = JSON.parse(text);
    log.calls.push({ method: request.method, path, search: url.search, ...(body !== undefined ? { body } : {}) });
    log.events.push(`${request.method} ${path}`);
    return { url, path, body: body as Record<string, unknown> };
  };
  const answer = async (path: string, data: unknown, extra: Record<string, unknown> = {}) => {
    if (log.listDelay > 0) await delay(log.listDelay);
    if (log.gate) await log.gate;
    log.events.push(`answered GET ${path}`);
    return HttpResponse.json({ success: true, data, ...extra });
  };
  const ok = (data: unknown = null, status = 200) => HttpResponse.json({ success: true, data }, { status });
  const missing = () =>
    HttpResponse.json({ success: false, error: { message: 'Not found', code: 'NOT_FOUND' } }, { status: 404 });
  return { record, answer, ok, missing };
}

/** The property a request works in: its `propertyId`, or else the signed-in user's own. */
function propertyOf(url: URL): string {
  return url.searchParams.get('propertyId') ?? useAuthStore.getState().userPropertyId ?? 'none';
}

/** The property the signed-in user works in: a superadmin's pick, everyone else's own. */
function propertyAtWork(): string {
  const { role, selectedPropertyId, userPropertyId } = useAuthStore.getState();
  return (role === 'superadmin' ? selectedPropertyId : userPropertyId) ?? 'none';
}

/**
 * Records kept per property, as the service keeps them. `home` holds what a
 * test starts with in the property it signed in to, `elsewhere` what other
 * properties start with; any other property starts empty.
 */
export function perProperty<Data>(home: Data, elsewhere: Record<string, Data>, empty: () => Data) {
  const homeId = propertyAtWork();
  const stores = new Map<string, Data>([...Object.entries(elsewhere), [homeId, home]]);
  const of = (propertyId: string): Data => {
    if (!stores.has(propertyId)) stores.set(propertyId, empty());
    return stores.get(propertyId)!;
  };
  return { of, home: () => of(homeId), forRequest: (url: URL) => of(propertyOf(url)) };
}
