// The console against the service behind nginx over TLS, as deployed.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { submitSignIn, storedAuth } from '../lib/session.mjs';
import { expectDashboard, expectSignInPage } from '../lib/layout.mjs';
import { callFromPage, uploadFromPage, PIXEL_PNG } from '../lib/page-api.mjs';

const site = stack('proxied');
const { admin } = runEnv();
const superadmin = { ...admin, role: 'superadmin' };
const LARKSPUR = 'b3ac1eab-5b2d-4e2a-9c1a-111111111111';

describe('behind the reverse proxy', () => {
  const handle = useBrowser();

  it('the console signs in, lists and uploads through nginx over https', async () => {
    assert.match(site.apiBase, /^https:\/\/127\.0\.0\.1:\d+\/api\/v1$/);
    const { context, page } = await openPage(handle.browser, site);
    await page.goto('/');
    await expectSignInPage(page);
    await submitSignIn(page, superadmin);
    await expectDashboard(page, 'superadmin');
    const { accessToken } = await storedAuth(page);

    const rooms = await callFromPage(page, site, `/admin/rooms?propertyId=${LARKSPUR}`, { token: accessToken });
    assert.equal(rooms.status, 200);
    assert.deepEqual(rooms.body.data, []);
    const uploaded = await uploadFromPage(page, site, `/admin/media/upload?propertyId=${LARKSPUR}`, {
      token: accessToken,
      file: PIXEL_PNG,
    });
    assert.equal(uploaded.status, 201);
    // Media addresses are the proxy's, so the page can show them.
    assert.ok(uploaded.body.data.url.startsWith(site.apiBase.replace('/api/v1', '/media/')), uploaded.body.data.url);
    const image = await page.evaluate(async (url) => (await fetch(url)).status, uploaded.body.data.url);
    assert.equal(image, 200);
    await screenshot(page, 'behind-proxy-dashboard');
    await context.close();
  });
});
