// A call that only a superadmin may make, made directly from the page by
// each role with its own token.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { PROPERTIES, navLabelsFor } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage, storedAuth } from '../lib/session.mjs';
import { expectDashboard, expectNavigation } from '../lib/layout.mjs';
import { callFromPage } from '../lib/page-api.mjs';

const site = stack('main');

const CALLERS = [
  { role: 'staff', property: PROPERTIES[0].value, status: 403 },
  { role: 'admin', property: PROPERTIES[1].value, status: 403 },
  { role: 'superadmin', property: null, status: 200 },
];

describe('admin-only calls', () => {
  const handle = useBrowser();
  const users = {};

  before(async () => {
    for (const caller of CALLERS) {
      users[caller.role] =
        caller.role === 'superadmin' ? { ...runEnv().admin, role: 'superadmin' } : await createUser(site, caller);
    }
  });

  for (const caller of CALLERS) {
    it(`a ${caller.role} calling GET /admin/staff directly is answered ${caller.status}`, async () => {
      const { context, page } = await openSignedInPage(handle.browser, site, users[caller.role]);
      await page.goto('/dashboard');
      await expectDashboard(page, caller.role);
      await expectNavigation(page, navLabelsFor(caller.role));
      const { accessToken } = await storedAuth(page);
      const answer = await callFromPage(page, site, '/admin/staff', { token: accessToken });
      assert.equal(answer.status, caller.status, JSON.stringify(answer.body));
      assert.equal(answer.body?.success, caller.status === 200);
      if (caller.status !== 200) assert.ok(answer.body.error?.message, 'a refusal carries a message');
      await screenshot(page, `admin-only-${caller.role}`);
      await context.close();
    });
  }
});
