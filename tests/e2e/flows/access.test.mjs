// The console's navigation hides what a role may not use, but the service is
// where access is decided: a direct call from the page is refused by role.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { PROPERTIES, navLabelsFor } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage, storedAuth } from '../lib/session.mjs';
import { expectDashboard, expectNavigation } from '../lib/layout.mjs';

const site = stack('main');

// "/admin/staff" is for a superadmin only.
const CALLERS = [
  { role: 'staff', property: PROPERTIES[0].value, status: 403, success: false },
  { role: 'admin', property: PROPERTIES[1].value, status: 403, success: false },
  { role: 'superadmin', property: null, status: 200, success: true },
];

/** Calls the service from inside the console's page, as the page itself could. */
function callFromPage(page, apiBase, apiPath, token) {
  return page.evaluate(async ({ url, bearer }) => {
    const response = await fetch(url, { headers: bearer ? { Authorization: `Bearer ${bearer}` } : {} });
    const text = await response.text();
    let body = null;
    try {
      body = JSON.parse(text);
    } catch {
      // Not an envelope.
    }
    return { status: response.status, body };
  }, { url: `${apiBase}${apiPath}`, bearer: token });
}

describe('access to admin-only calls', () => {
  const handle = useBrowser();
  const users = {};

  before(async () => {
    for (const caller of CALLERS) {
      users[caller.role] = caller.role === 'superadmin'
        ? { ...runEnv().admin, role: 'superadmin' }
        : await createUser(site, caller);
    }
  });

  for (const caller of CALLERS) {
    it(`a ${caller.role} calling GET /admin/staff directly gets ${caller.status}`, async () => {
      const { context, page } = await openSignedInPage(handle.browser, site, users[caller.role]);
      await page.goto('/dashboard');
      await expectDashboard(page, caller.role);
      await expectNavigation(page, navLabelsFor(caller.role));
      const { accessToken } = await storedAuth(page);
      const answer = await callFromPage(page, site.apiBase, '/admin/staff', accessToken);
      assert.equal(answer.status, caller.status, JSON.stringify(answer.body));
      assert.equal(answer.body?.success, caller.success);
      if (!caller.success) assert.ok(answer.body.error?.message, 'a refusal carries a message');
      await screenshot(page, `access-${caller.role}`);
      await context.close();
    });
  }

  it('the same call without a token gets 401', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, users.staff);
    await page.goto('/dashboard');
    const answer = await callFromPage(page, site.apiBase, '/admin/staff', null);
    assert.equal(answer.status, 401, JSON.stringify(answer.body));
    assert.equal(answer.body?.success, false);
    await screenshot(page, 'access-no-token');
    await context.close();
  });
});
