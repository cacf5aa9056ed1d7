// Token renewal as the user lives it: with access tokens that expire almost
// at once, opening a page that loads data after the expiry renews the pair on
// its own and the page shows its data (a seeded room), with no sign-in and
// no error.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, screenshot, alertsBesideUpdateCheck } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { API_PREFIX } from '../lib/service.mjs';
import { createUser } from '../lib/seed.mjs';
import { signInThroughPage, storedAuth } from '../lib/session.mjs';
import { expectDashboard } from '../lib/layout.mjs';
import { callApi } from '../lib/api.mjs';
import { rowWith, seedRoom, seedRoomType, suffix } from '../lib/inventory.mjs';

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
    // A room the page must show once its call was renewed and repeated.
    const login = await callApi(site, 'POST', '/auth/login', { body: { email: user.email, password: user.password } });
    const seedToken = login.body?.data?.accessToken;
    assert.ok(seedToken, JSON.stringify(login.body));
    const tag = suffix();
    const type = await seedRoomType(site, seedToken, { name: `Dune ${tag}`, slug: `dune-${tag}` });
    await seedRoom(site, seedToken, { roomTypeId: type.id, roomNumber: `D${tag}` });
    const { context, page } = await openPage(handle.browser, site);
    await signInThroughPage(page, user);
    await expectDashboard(page, 'staff');
    // On a slow machine the dashboard's own calls can outlive the 2 s token
    // and renew it while this waits; then the renewed pair is the one to
    // outlive. Nothing on the dashboard calls again on its own.
    let first = await storedAuth(page);
    for (;;) {
      await waitForExpiry(first.accessToken);
      const now = await storedAuth(page);
      if (now.accessToken === first.accessToken) break;
      first = now;
    }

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
    const repeated = page.waitForResponse(
      (response) => new URL(response.url()).pathname === `${API_PREFIX}${DATA_PAGE.call}` && response.ok(),
    );
    await page.getByRole('link', { name: DATA_PAGE.label, exact: true }).click();
    assert.equal((await (await repeated).json()).success, true, 'the repeated call failed');

    // Up to the first good answer of the page's call: that call refused once
    // with the expired token, and exactly one renewal, answered 200. Other
    // calls of the page may share the renewal; they are not counted here.
    const ok = (status) => status >= 200 && status < 300;
    const repeat = exchanges.findIndex((entry) => entry.path === DATA_PAGE.call && ok(entry.status));
    const upToRepeat = exchanges.slice(0, repeat);
    const refused = upToRepeat.filter((entry) => entry.path === DATA_PAGE.call);
    assert.deepEqual(
      refused.map((entry) => entry.status),
      [401],
    );
    assert.deepEqual(
      upToRepeat.filter((entry) => entry.path === '/auth/refresh').map((entry) => entry.status),
      [200],
    );
    const renewed = await storedAuth(page);
    assert.notEqual(renewed.accessToken, first.accessToken);
    assert.notEqual(renewed.refreshToken, first.refreshToken);
    assert.equal(refused[0].authorization, `Bearer ${first.accessToken}`);
    assert.equal(exchanges[repeat].authorization, `Bearer ${renewed.accessToken}`);
    assert.equal(new URL(page.url()).pathname, DATA_PAGE.path);
    assert.equal(await alertsBesideUpdateCheck(page).count(), 0, 'an error was shown');
    // What the repeated call brought is on screen.
    await rowWith(page, `D${tag}`).getByText(type.name, { exact: true }).waitFor();
    await screenshot(page, 'renewal-after-expiry');
    await context.close();
  });
});
