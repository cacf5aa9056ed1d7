// Signing in and out of the console as the first superadmin.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { callApi, refusalMessage } from '../lib/api.mjs';
import { navLabelsFor } from '../lib/console-texts.mjs';
import { submitSignIn, storedAuth, openSignedInPage } from '../lib/session.mjs';
import { expectDashboard, expectNavigation, expectSignInPage } from '../lib/layout.mjs';

const site = stack('main');
const { admin } = runEnv();
const superadmin = { ...admin, role: 'superadmin' };

describe('sign-in page', () => {
  const handle = useBrowser();

  it('the first superadmin signs in and lands on the dashboard layout', async () => {
    const { context, page } = await openPage(handle.browser, site);
    await page.goto('/');
    await expectSignInPage(page);
    await submitSignIn(page, superadmin);
    await expectDashboard(page, 'superadmin');
    await expectNavigation(page, navLabelsFor('superadmin'));
    const auth = await storedAuth(page);
    assert.equal(auth.role, 'superadmin');
    assert.ok(auth.accessToken && auth.refreshToken);
    await screenshot(page, 'sign-in-dashboard');
    // The sign-in page's history entry was replaced.
    await page.goBack();
    assert.notEqual(new URL(page.url()).pathname, '/login');
    await context.close();
  });

  it('a reload stays signed in', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, superadmin);
    await page.goto('/dashboard');
    await expectDashboard(page, 'superadmin');
    const before = await storedAuth(page);
    await page.reload();
    await expectDashboard(page, 'superadmin');
    await expectNavigation(page, navLabelsFor('superadmin'));
    assert.equal((await storedAuth(page)).accessToken, before.accessToken);
    await screenshot(page, 'sign-in-after-reload');
    await context.close();
  });

  it('"Log Out" lands on "/login" and the signed-in pages stay closed', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, superadmin);
    await page.goto('/dashboard');
    await expectDashboard(page, 'superadmin');
    await page.getByText('Log Out', { exact: true }).click();
    await expectSignInPage(page);
    const auth = await storedAuth(page);
    assert.equal(auth.accessToken, null);
    assert.equal(auth.refreshToken, null);
    await screenshot(page, 'sign-in-logged-out');
    await page.goto('/dashboard');
    await expectSignInPage(page);
    await context.close();
  });

  it("a wrong password shows the service's message", async () => {
    const wrong = { email: admin.email, password: `${admin.password}-wrong` };
    const expected = refusalMessage(await callApi(site, 'POST', '/auth/login', { body: wrong }));
    const { context, page } = await openPage(handle.browser, site);
    await page.goto('/login');
    await submitSignIn(page, wrong);
    await page.getByRole('alert').filter({ hasText: expected }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/login');
    assert.equal((await storedAuth(page))?.accessToken ?? null, null);
    await screenshot(page, 'sign-in-wrong-password');
    await context.close();
  });
});
