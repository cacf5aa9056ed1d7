import { http, HttpResponse } from 'msw';
import { uploadMedia } from './uploadMedia';
import { useAuthStore } from '../auth/useAuthStore';
import { API, server } from '../test/server';

type Seen = {
  search: string;
  authorization: string | null;
  contentType: string | null;
  parts: Array<[string, unknown]>;
};

function recordUploads(
  answer: () => Response = () => HttpResponse.json({ success: true, data: { url: '/media/abc.png' } }),
) {
  const seen: Seen[] = [];
  server.use(
    http.post(`${API}/admin/media/upload`, async ({ request }) => {
      const search = new URL(request.url).search;
      const authorization = request.headers.get('Authorization');
      const contentType = request.headers.get('Content-Type');
      const form = await request.formData();
      const parts: Array<[string, unknown]> = [];
      for (const [name, value] of form.entries()) {
        parts.push([
          name,
          typeof value === 'string' ? value : { name: value.name, type: value.type, text: await value.text() },
        ]);
      }
      seen.push({ search, authorization, contentType, parts });
      return answer();
    }),
  );
  return seen;
}

beforeEach(() => useAuthStore.setState({ accessToken: 'tok', refreshToken: 'r' }));

it.each([
  ['with a property', 'd7f2c9a4-8e31-4b7a-9f2e-222222222222', '?propertyId=d7f2c9a4-8e31-4b7a-9f2e-222222222222'],
  ['without a property', undefined, ''],
  ['with an empty property', '', ''],
])('sends one part "file" %s', async (_name, propertyId, search) => {
  const seen = recordUploads();
  const file = new File(['PNGDATA'], 'lobby.png', { type: 'image/png' });

  await expect(uploadMedia(file, propertyId)).resolves.toEqual({ url: '/media/abc.png' });

  expect(seen).toEqual([
    {
      search,
      authorization: 'Bearer tok',
      contentType: expect.stringMatching(/^multipart\/form-data; boundary=/),
      parts: [['file', { name: 'lobby.png', type: 'image/png', text: 'PNGDATA' }]],
    },
  ]);
});

it('raises the service refusal to the caller', async () => {
  recordUploads(() =>
    HttpResponse.json({ success: false, error: { message: 'Unsupported file type' } }, { status: 415 }),
  );
  await expect(uploadMedia(new File(['x'], 'a.gif', { type: 'image/gif' }))).rejects.toMatchObject({
    message: 'Unsupported file type',
    status: 415,
  });
});

it('sends the same form again after a renewal', async () => {
  const seen = recordUploads(() =>
    seen.length === 1
      ? HttpResponse.json({ success: false }, { status: 401 })
      : HttpResponse.json({ success: true, data: { url: '/m.webp' } }),
  );
  server.use(
    http.post(`${API}/auth/refresh`, () =>
      HttpResponse.json({ success: true, data: { accessToken: 'tok2', refreshToken: 'r2' } }),
    ),
  );

  await expect(uploadMedia(new File(['W'], 'm.webp', { type: 'image/webp' }))).resolves.toEqual({ url: '/m.webp' });

  expect(seen.map((s) => [s.authorization, s.parts])).toEqual([
    ['Bearer tok', [['file', { name: 'm.webp', type: 'image/webp', text: 'W' }]]],
    ['Bearer tok2', [['file', { name: 'm.webp', type: 'image/webp', text: 'W' }]]],
  ]);
});
