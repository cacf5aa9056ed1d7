// What the signed-in frame shows.
import assert from 'node:assert/strict';
import { NAV_ITEMS } from './console-texts.mjs';

const allLabels = new Set(NAV_ITEMS.map((item) => item.label));

/** The navigation entries on screen, in their order. */
export async function shownNavigation(page) {
  const names = await page.getByRole('link').allInnerTexts();
  return names.map((name) => name.trim()).filter((name) => allLabels.has(name));
}

/** Waits for the dashboard inside the layout, signed in with `role`. */
export async function expectDashboard(page, role) {
  await page.waitForURL('**/dashboard');
  await page.getByRole('heading', { name: 'Dashboard', exact: true }).waitFor();
  await page.getByText(`Signed in as ${role}.`, { exact: true }).waitFor();
  await page.getByText('Log Out', { exact: true }).waitFor();
}

export async function expectNavigation(page, labels) {
  await page.getByRole('link', { name: labels[0], exact: true }).waitFor();
  assert.deepEqual(await shownNavigation(page), labels);
}

/** Waits for the sign-in page. */
export async function expectSignInPage(page) {
  await page.waitForURL((url) => url.pathname === '/login');
  await page.getByRole('button', { name: 'Sign in', exact: true }).waitFor();
}
