// The first superadmin signs in inside the desktop app; a reload and a new
// start of the app on the same storage both stay signed in.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { runEnv } from '../../lib/run-env.mjs';
import { navLabelsFor } from '../../lib/console-texts.mjs';
import {
  useDesktop,
  screenshot,
  find,
  click,
  type,
  storedAuth,
  waitForPath,
  answerDialog,
  waitUntil,
} from '../lib/desktop.mjs';
import { expectDashboard, shownNavigation } from '../lib/layout.mjs';

const { admin } = runEnv();
const PROFILE = 'sign-in';

describe('sign-in in the desktop app', () => {
  const handle = useDesktop(PROFILE);

  it('signs in from the start page, and a reload stays signed in', async () => {
    const { driver } = handle;
    // The app opens on its start page, which leads to the sign-in page.
    await waitForPath(driver, '/login');
    await find(driver, 'button', 'Sign in');
    await screenshot(driver, 'desktop-sign-in-1-page');
    await type(driver, 'Email', admin.email);
    await type(driver, 'Password', admin.password);
    await click(driver, 'button', 'Sign in');
    await expectDashboard(driver, 'superadmin');
    assert.deepEqual(await shownNavigation(driver), navLabelsFor('superadmin'));
    const auth = await storedAuth(driver);
    assert.equal(auth.role, 'superadmin');
    assert.ok(auth.accessToken && auth.refreshToken);
    await screenshot(driver, 'desktop-sign-in-2-dashboard');

    await driver.navigate().refresh();
    await expectDashboard(driver, 'superadmin');
    assert.equal((await storedAuth(driver)).accessToken, auth.accessToken);
    await screenshot(driver, 'desktop-sign-in-3-after-reload');
  });

  it('a new start of the app on the same storage is still signed in', async () => {
    await handle.restart();
    await expectDashboard(handle.driver, 'superadmin');
    await screenshot(handle.driver, 'desktop-sign-in-4-restarted');
  });

  it("the webview's alert reaches the driver, and the page goes on once it is accepted", async () => {
    const { driver } = handle;
    // The alert blocks the page's script until it is answered.
    await driver.executeScript('setTimeout(() => { alert("Checking the dialogs"); document.title = "answered"; }, 0);');
    assert.equal(await answerDialog(driver, true), 'Checking the dialogs');
    await waitUntil(
      driver,
      async () => (await driver.getTitle()) === 'answered',
      'the page did not go on after the alert',
    );
  });
});
