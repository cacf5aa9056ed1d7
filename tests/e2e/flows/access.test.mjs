// The console's navigation hides what a role may not use, but the service is
// where access is decided: calls made directly from the page, with the
// signed-in user's own token, are refused outside that user's rights.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES, navLabelsFor } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage, storedAuth } from '../lib/session.mjs';
import { expectDashboard, expectNavigation } from '../lib/layout.mjs';
import { uploadFromPage, PIXEL_PNG } from '../lib/page-api.mjs';

const site = stack('main');
const [larkspur, willowmere] = PROPERTIES;
const UPLOAD = '/admin/media/upload';
const forProperty = (property) => `${UPLOAD}?propertyId=${property.value}`;

// Users bound to a property act on that property only, whatever they ask for.
const CASES = [
  {
    name: 'a staff user uploading for another property',
    role: 'staff',
    home: larkspur,
    path: forProperty(willowmere),
    status: 403,
  },
  {
    name: 'an admin uploading for another property',
    role: 'admin',
    home: willowmere,
    path: forProperty(larkspur),
    status: 403,
  },
  { name: 'a staff user uploading for their own property', role: 'staff', home: larkspur, path: UPLOAD, status: 201 },
];

describe('access to admin calls', () => {
  const handle = useBrowser();
  const users = {};

  before(async () => {
    for (const { role, home } of CASES) {
      users[`${role}:${home.value}`] ??= await createUser(site, { role, property: home.value });
    }
  });

  for (const [index, call] of CASES.entries()) {
    it(`${call.name} is answered ${call.status}`, async () => {
      const { context, page } = await openSignedInPage(handle.browser, site, users[`${call.role}:${call.home.value}`]);
      await page.goto('/dashboard');
      await expectDashboard(page, call.role);
      await expectNavigation(page, navLabelsFor(call.role));
      const { accessToken } = await storedAuth(page);
      const answer = await uploadFromPage(page, site, call.path, { token: accessToken, file: PIXEL_PNG });
      assert.equal(answer.status, call.status, JSON.stringify(answer.body));
      const allowed = call.status < 300;
      assert.equal(answer.body?.success, allowed, JSON.stringify(answer.body));
      if (allowed) assert.match(answer.body.data?.url ?? '', /^https?:\/\//);
      else assert.ok(answer.body.error?.message, 'a refusal carries a message');
      await screenshot(page, `access-${index + 1}-${call.role}-${call.status}`);
      await context.close();
    });
  }

  it('the same call without a token is answered 401', async () => {
    const { context, page } = await openPage(handle.browser, site);
    await page.goto('/login');
    const answer = await uploadFromPage(page, site, UPLOAD, { token: null, file: PIXEL_PNG });
    assert.equal(answer.status, 401, JSON.stringify(answer.body));
    assert.equal(answer.body?.success, false);
    await screenshot(page, 'access-no-token');
    await context.close();
  });
});
