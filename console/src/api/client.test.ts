import { delay, http, HttpResponse } from 'msw';
import { apiRequest, apiRequestPaged, connectTokenStore } from './client';
import { ApiError } from './ApiError';
import { buildUrl } from './url';
import { API, server } from '../test/server';
import { makeToken } from '../test/tokens';

const OLD = makeToken({ role: 'admin', n: 'old' });
const NEW = makeToken({ role: 'admin', n: 'new' });

// The store the client is handed, kept in memory here: what it holds, and
// whether the client signed the user out.
const tokens = { accessToken: null as string | null, refreshToken: null as string | null, cleared: false };

function signIn(accessToken: string | null = OLD, refreshToken: string | null = 'refresh-old') {
  Object.assign(tokens, { accessToken, refreshToken, cleared: false });
}

beforeAll(() =>
  connectTokenStore({
    current: () => ({ accessToken: tokens.accessToken, refreshToken: tokens.refreshToken }),
    store: (accessToken, refreshToken) => Object.assign(tokens, { accessToken, refreshToken }),
    clear: () => Object.assign(tokens, { accessToken: null, refreshToken: null, cleared: true }),
  }),
);
beforeEach(() => signIn(null, null));

describe('buildUrl', () => {
  it.each([
    ['/admin/rooms', undefined, `${API}/admin/rooms`],
    [
      '/admin/bookings',
      { status: '', search: undefined, roomNumber: null, page: 1, pageSize: 20, propertyId: undefined },
      `${API}/admin/bookings?page=1&pageSize=20`,
    ],
    ['/admin/bookings', { status: '', search: undefined }, `${API}/admin/bookings`],
    ['/x', { count: 0, active: false }, `${API}/x?count=0&active=false`],
    ['/x', { q: 'a b&c=d' }, `${API}/x?q=a%20b%26c%3Dd`],
    ['/x', { marks: "-_.!~*'()", slash: '/?#' }, `${API}/x?marks=-_.!~*'()&slash=%2F%3F%23`],
    ['/x', { 'na me': 'é€' }, `${API}/x?na%20me=%C3%A9%E2%82%AC`],
    ['/admin/bookings/a b/status', { z: 'last', a: 'first' }, `${API}/admin/bookings/a b/status?z=last&a=first`],
  ])('%s with %j gives %s', (path, query, expected) => {
    expect(buildUrl(path, query)).toBe(expected);
  });

  describe('against another base', () => {
    afterEach(() => {
      vi.unstubAllEnvs();
      vi.resetModules();
    });

    it.each([
      ['http://127.0.0.1:5999/api/v1/', 'http://127.0.0.1:5999/api/v1/admin/rooms'],
      ['http://127.0.0.1:5999/api/v1//', 'http://127.0.0.1:5999/api/v1//admin/rooms'],
      ['http://127.0.0.1:5999/api/v1', 'http://127.0.0.1:5999/api/v1/admin/rooms'],
      ['', `${API}/admin/rooms`],
    ])('a build for %j sends /admin/rooms to %s', async (base, expected) => {
      vi.stubEnv('VITE_API_BASE_URL', base);
      vi.resetModules();
      const url = await import('./url');
      expect(url.buildUrl('/admin/rooms')).toBe(expected);
    });
  });
});

describe('request headers and body', () => {
  type Seen = { authorization: string | null; contentType: string | null; body: string; method: string };

  function record(): Seen[] {
    const seen: Seen[] = [];
    server.use(
      http.all(`${API}/probe`, async ({ request }) => {
        seen.push({
          authorization: request.headers.get('Authorization'),
          contentType: request.headers.get('Content-Type'),
          body: await request.text(),
          method: request.method,
        });
        return HttpResponse.json({ success: true, data: 'ok' });
      }),
    );
    return seen;
  }

  it.each([
    {
      name: 'signed in, GET',
      token: OLD,
      options: {},
      authorization: `Bearer ${OLD}`,
      contentType: null,
      body: '',
      method: 'GET',
    },
    { name: 'signed out', token: null, options: {}, authorization: null, contentType: null, body: '', method: 'GET' },
    { name: 'empty token', token: '', options: {}, authorization: null, contentType: null, body: '', method: 'GET' },
    {
      name: 'auth false while signed in',
      token: OLD,
      options: { auth: false },
      authorization: null,
      contentType: null,
      body: '',
      method: 'GET',
    },
    {
      name: 'JSON body',
      token: OLD,
      options: { method: 'POST', body: { a: 1, b: [true] } },
      authorization: `Bearer ${OLD}`,
      contentType: 'application/json',
      body: '{"a":1,"b":[true]}',
      method: 'POST',
    },
    {
      name: 'DELETE without body',
      token: OLD,
      options: { method: 'DELETE' },
      authorization: `Bearer ${OLD}`,
      contentType: null,
      body: '',
      method: 'DELETE',
    },
    {
      name: 'PATCH without body',
      token: OLD,
      options: { method: 'PATCH' },
      authorization: `Bearer ${OLD}`,
      contentType: null,
      body: '',
      method: 'PATCH',
    },
  ])('$name', async ({ token, options, authorization, contentType, body, method }) => {
    signIn(token);
    const seen = record();
    await expect(apiRequest('/probe', options)).resolves.toBe('ok');
    expect(seen).toEqual([{ authorization, contentType, body, method }]);
  });

  it('hands a multipart form over unchanged and lets the platform write its type', async () => {
    signIn();
    const seen = record();
    const form = new FormData();
    form.append('file', new File(['abc'], 'a.png', { type: 'image/png' }));
    await apiRequest('/probe', { method: 'POST', body: form, isForm: true });
    expect(seen).toHaveLength(1);
    expect(seen[0].contentType).toMatch(/^multipart\/form-data; boundary=/);
    expect(seen[0].body).toContain('name="file"; filename="a.png"');
    expect(seen[0].body).toContain('abc');
  });
});

describe('answers', () => {
  it.each([
    { name: '500 with success true', status: 500, body: '{"success":true,"data":{"id":7}}', data: { id: 7 } },
    { name: '200 with success true and no data', status: 200, body: '{"success":true}', data: undefined },
    {
      name: '200 with success false',
      status: 200,
      body: '{"success":false,"error":{"message":"Room taken","code":"CONFLICT"}}',
      error: { message: 'Room taken', status: 200, code: 'CONFLICT' },
    },
    {
      name: '204 without body',
      status: 204,
      body: null,
      error: { message: 'Request failed (204)', status: 204, code: undefined },
    },
    {
      name: 'empty error message',
      status: 400,
      body: '{"success":false,"error":{"message":"","code":"BAD"}}',
      error: { message: 'Request failed (400)', status: 400, code: 'BAD' },
    },
    {
      name: 'no error record',
      status: 404,
      body: '{"success":false}',
      error: { message: 'Request failed (404)', status: 404, code: undefined },
    },
    {
      name: 'HTML body',
      status: 502,
      body: '<html>Bad gateway</html>',
      error: { message: 'Request failed (502)', status: 502, code: undefined },
    },
    {
      name: 'success as text',
      status: 200,
      body: '{"success":"true","data":1}',
      error: { message: 'Request failed (200)', status: 200, code: undefined },
    },
    {
      name: 'a JSON array',
      status: 200,
      body: '[{"success":true}]',
      error: { message: 'Request failed (200)', status: 200, code: undefined },
    },
    {
      name: 'JSON served as text/plain',
      status: 200,
      body: '{"success":true,"data":"plain"}',
      data: 'plain',
      type: 'text/plain',
    },
  ])('$name', async ({ status, body, data, error, type }) => {
    server.use(
      http.get(
        `${API}/thing`,
        () => new HttpResponse(body, { status, headers: { 'Content-Type': type ?? 'application/json' } }),
      ),
    );
    const call = apiRequest('/thing');
    if (error) {
      const thrown = await call.catch((e: unknown) => e);
      expect(thrown).toBeInstanceOf(ApiError);
      expect(thrown).toBeInstanceOf(Error);
      expect({ ...(thrown as ApiError), message: (thrown as ApiError).message }).toMatchObject(error);
      expect((thrown as ApiError).code).toBe(error.code);
    } else {
      await expect(call).resolves.toEqual(data);
    }
  });

  it('returns data and meta of a paged list', async () => {
    server.use(
      http.get(`${API}/admin/bookings`, () =>
        HttpResponse.json({ success: true, data: [{ id: 'b1' }], meta: { total: 41, pageSize: 20, page: 1 } }),
      ),
    );
    await expect(apiRequestPaged('/admin/bookings')).resolves.toEqual({
      data: [{ id: 'b1' }],
      meta: { total: 41, pageSize: 20, page: 1 },
    });
  });

  it('passes a transport failure through as the platform error', async () => {
    server.use(http.get(`${API}/thing`, () => HttpResponse.error()));
    const thrown = await apiRequest('/thing').catch((e: unknown) => e);
    expect(thrown).toBeInstanceOf(TypeError);
    expect(thrown).not.toBeInstanceOf(ApiError);
  });
});

describe('token renewal', () => {
  const unauthorized = () =>
    HttpResponse.json({ success: false, error: { message: 'Token expired', code: 'UNAUTHORIZED' } }, { status: 401 });

  // "/admin/item" admits only the new token and counts what it sees per item.
  function guardedItems() {
    const seen: Array<{ n: string | null; authorization: string | null; body: string }> = [];
    server.use(
      http.post(`${API}/admin/item`, async ({ request }) => {
        const n = new URL(request.url).searchParams.get('n');
        const authorization = request.headers.get('Authorization');
        seen.push({ n, authorization, body: await request.text() });
        return authorization === `Bearer ${NEW}` ? HttpResponse.json({ success: true, data: n }) : unauthorized();
      }),
    );
    return seen;
  }

  function refreshAnswering(answer: () => Response | Promise<Response>) {
    const bodies: unknown[] = [];
    const authorizations: Array<string | null> = [];
    server.use(
      http.post(`${API}/auth/refresh`, async ({ request }) => {
        bodies.push(await request.json());
        authorizations.push(request.headers.get('Authorization'));
        await delay(20);
        return answer();
      }),
    );
    return { bodies, authorizations };
  }

  it('renews once for three requests rejected together and repeats each once with the new token', async () => {
    signIn();
    const seen = guardedItems();
    const refresh = refreshAnswering(() =>
      HttpResponse.json({ success: true, data: { accessToken: NEW, refreshToken: 'refresh-new' } }),
    );

    const results = await Promise.all(
      ['1', '2', '3'].map((n) => apiRequest('/admin/item', { method: 'POST', query: { n }, body: { n } })),
    );

    expect(results).toEqual(['1', '2', '3']);
    expect(refresh.bodies).toEqual([{ refreshToken: 'refresh-old' }]);
    expect(refresh.authorizations).toEqual([null]);
    for (const n of ['1', '2', '3']) {
      expect(seen.filter((s) => s.n === n)).toEqual([
        { n, authorization: `Bearer ${OLD}`, body: `{"n":"${n}"}` },
        { n, authorization: `Bearer ${NEW}`, body: `{"n":"${n}"}` },
      ]);
    }
    expect(tokens).toMatchObject({ accessToken: NEW, refreshToken: 'refresh-new' });
  });

  it.each([
    [
      '201 with success true',
      () => HttpResponse.json({ success: true, data: { accessToken: NEW, refreshToken: 'r' } }, { status: 201 }),
    ],
    [
      '200 with success false',
      () => HttpResponse.json({ success: false, error: { message: 'Refresh token revoked' } }),
    ],
    ['401', () => HttpResponse.json({ success: false }, { status: 401 })],
    ['200 with success true but no token pair', () => HttpResponse.json({ success: true, data: {} })],
  ])(
    'a renewal answered %s signs out and fails each waiting request with its own first answer',
    async (_name, answer) => {
      signIn();
      const seen = guardedItems();
      refreshAnswering(answer);

      const outcomes = await Promise.all(
        ['1', '2'].map((n) => apiRequest('/admin/item', { method: 'POST', query: { n } }).catch((e: unknown) => e)),
      );

      for (const outcome of outcomes) {
        expect(outcome).toBeInstanceOf(ApiError);
        expect(outcome).toMatchObject({ message: 'Token expired', status: 401, code: 'UNAUTHORIZED' });
      }
      expect(seen).toHaveLength(2);
      expect(tokens).toEqual({ accessToken: null, refreshToken: null, cleared: true });
    },
  );

  it('raises a repeat answered 401 and starts no second renewal', async () => {
    signIn();
    server.use(http.get(`${API}/admin/rooms`, () => HttpResponse.json({ success: false }, { status: 401 })));
    const refresh = refreshAnswering(() =>
      HttpResponse.json({ success: true, data: { accessToken: NEW, refreshToken: 'refresh-new' } }),
    );

    await expect(apiRequest('/admin/rooms')).rejects.toMatchObject({ message: 'Request failed (401)', status: 401 });
    expect(refresh.bodies).toHaveLength(1);
    expect(tokens.accessToken).toBe(NEW);
  });

  it('keeps the tokens when the renewal cannot reach the service', async () => {
    signIn();
    guardedItems();
    refreshAnswering(() => HttpResponse.error());

    const outcomes = await Promise.all(
      ['1', '2'].map((n) => apiRequest('/admin/item', { method: 'POST', query: { n } }).catch((e: unknown) => e)),
    );

    for (const outcome of outcomes) {
      expect(outcome).toBeInstanceOf(TypeError);
    }
    expect(tokens).toMatchObject({ accessToken: OLD, refreshToken: 'refresh-old' });
  });

  it('starts a fresh renewal for a 401 that arrives after the last one settled', async () => {
    signIn();
    const refresh = refreshAnswering(() =>
      HttpResponse.json({
        success: true,
        data: { accessToken: NEW, refreshToken: `refresh-${refresh.bodies.length}` },
      }),
    );
    guardedItems();
    await apiRequest('/admin/item', { method: 'POST', query: { n: 'first' } });
    tokens.accessToken = OLD;
    await apiRequest('/admin/item', { method: 'POST', query: { n: 'second' } });
    expect(refresh.bodies).toEqual([{ refreshToken: 'refresh-old' }, { refreshToken: 'refresh-1' }]);
  });

  it.each([
    ['auth false', OLD, 'refresh-old', { auth: false }],
    ['no refresh token stored', OLD, null, {}],
    ['an empty refresh token', OLD, '', {}],
  ])('raises a 401 at once with %s', async (_name, access, refreshToken, options) => {
    signIn(access, refreshToken);
    server.use(
      http.post(`${API}/auth/login`, unauthorized),
      http.post(`${API}/auth/refresh`, () => {
        throw new Error('no renewal expected');
      }),
    );
    await expect(apiRequest('/auth/login', { method: 'POST', ...options })).rejects.toMatchObject({
      message: 'Token expired',
      status: 401,
    });
    expect(tokens).toMatchObject({ accessToken: OLD, refreshToken });
  });
});
