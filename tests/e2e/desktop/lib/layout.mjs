// What the signed-in frame shows, read through WebDriver.
import { NAV_ITEMS } from '../../lib/console-texts.mjs';
import { click, find, type, waitForPath } from './desktop.mjs';

const allLabels = new Set(NAV_ITEMS.map((item) => item.label));

/** The navigation entries on screen, in their order. */
export async function shownNavigation(driver) {
  const names = await driver.executeScript(
    'return [...document.querySelectorAll(\'nav[aria-label="Main"] a\')].map((a) => a.textContent.trim());',
  );
  return names.filter((name) => allLabels.has(name));
}

/** Waits for the dashboard inside the layout, signed in with `role`. */
export async function expectDashboard(driver, role) {
  await waitForPath(driver, '/dashboard');
  await find(driver, 'heading', 'Dashboard');
  await find(driver, 'text', `Signed in as ${role}.`);
  await find(driver, 'text', 'Log Out');
}

/** Signs in through the sign-in page and waits for the dashboard. */
export async function signIn(driver, user) {
  await waitForPath(driver, '/login');
  await type(driver, 'Email', user.email);
  await type(driver, 'Password', user.password);
  await click(driver, 'button', 'Sign in');
  await expectDashboard(driver, user.role);
}

/** Opens a page through the navigation, as a user does. */
export async function openFromNavigation(driver, label, path) {
  const link = await find(driver, 'link', label);
  await link.click();
  await waitForPath(driver, path);
}
