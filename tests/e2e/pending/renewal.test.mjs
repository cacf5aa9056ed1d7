// Token renewal as the user lives it: with access tokens that expire almost
// at once, opening a page that loads data after the expiry renews the pair on
// its own and the page shows its data, with no sign-in and no error.
//
// Kept out of the run until a page under the layout loads data: move it into
// flows/ once the physical rooms page reads "/admin/rooms".
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { API_PREFIX } from '../lib/service.mjs';
import { createUser } from '../lib/seed.mjs';
import { signInThroughPage, storedAuth } from '../lib/session.mjs';
import { expectDashboard } from '../lib/layout.mjs';

const site = stack('short');

// A page every role reaches, and the call with which it loads its data.
const DATA_PAGE = { label: 'Physical Rooms', path: '/rooms', call: '/admin/rooms' };

/** The expiry of an access token, from its claims, in milliseconds. */
function expiryOf(token) {
  const claims = JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString('utf8'));
  assert.equal(typeof claims.exp, 'number', 'the access token carries no expiry');
  return claims.exp * 1000;
}

/** Resolves once the service's clock, which is this machine's, has passed the token's expiry. */
async function waitForExpiry(token) {
  const wait = expiryOf(token) + 1000 - Date.now();
  assert.ok(wait < 30000, `the access token lives ${Math.round(wait / 1000)} s more: is the short lifetime set?`);
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
}

describe('token renewal', () => {
  const handle = useBrowser();

  it('a request after the access token expired is renewed without the user noticing', async () => {
    const user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
    const { context, page } = await openPage(handle.browser, site);
    await signInThroughPage(page, user);
    await expectDashboard(page, 'staff');
    const first = await storedAuth(page);
    await waitForExpiry(first.accessToken);

    const exchanges = [];
    page.on('response', (response) => {
      const request = response.request();
      if (request.method() === 'OPTIONS') return;
      exchanges.push({
        path: new URL(response.url()).pathname.slice(API_PREFIX.length),
        status: response.status(),
        authorization: request.headers().authorization ?? null,
      });
    });
    const repeated = page.waitForResponse((response) =>
      new URL(response.url()).pathname === `${API_PREFIX}${DATA_PAGE.call}` && response.ok());
    await page.getByRole('link', { name: DATA_PAGE.label, exact: true }).click();
    await repeated;

    const calls = exchanges.filter((entry) => entry.path === DATA_PAGE.call || entry.path === '/auth/refresh');
    // The page's call is refused, the pair renewed once, the call repeated.
    const outcome = ({ path, status }) => [path, status >= 200 && status < 300 ? 'ok' : status];
    assert.deepEqual(calls.slice(0, 3).map(outcome), [
      [DATA_PAGE.call, 401],
      ['/auth/refresh', 'ok'],
      [DATA_PAGE.call, 'ok'],
    ]);
    assert.equal(calls[1].status, 200, 'the renewal must answer exactly 200');
    const renewed = await storedAuth(page);
    assert.notEqual(renewed.accessToken, first.accessToken);
    assert.notEqual(renewed.refreshToken, first.refreshToken);
    assert.equal(calls[0].authorization, `Bearer ${first.accessToken}`);
    assert.equal(calls[2].authorization, `Bearer ${renewed.accessToken}`);
    assert.equal(new URL(page.url()).pathname, DATA_PAGE.path);
    assert.equal(await page.getByRole('alert').count(), 0, 'an error was shown');
    await screenshot(page, 'renewal-after-expiry');
    await context.close();
  });
});
