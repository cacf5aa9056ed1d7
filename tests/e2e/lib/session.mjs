// Signing in, and the sign-in state the console keeps in local storage.
import assert from 'node:assert/strict';
import { openPage } from './browser.mjs';
import { STORE_KEY } from './console-texts.mjs';

/** Fills the sign-in form and presses "Sign in"; does not wait for the outcome. */
export async function submitSignIn(page, { email, password }) {
  await page.getByLabel('Email', { exact: true }).fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

/** Signs in through the sign-in page and waits for the dashboard. */
export async function signInThroughPage(page, user) {
  await page.goto('/login');
  await submitSignIn(page, user);
  await page.waitForURL('**/dashboard');
}

/** The console's persisted sign-in state, as stored. */
export async function storedAuth(page) {
  const text = await page.evaluate((key) => window.localStorage.getItem(key), STORE_KEY);
  return text === null ? null : JSON.parse(text).state;
}

const states = new Map();

/**
 * A page already signed in as `user`, for flows that are not about signing
 * in: the first call signs in through the page once and keeps the browser
 * state; later calls start from that state.
 */
export async function openSignedInPage(browser, site, user) {
  const key = `${site.name}:${user.email}`;
  if (!states.has(key)) {
    const { context, page } = await openPage(browser, site);
    await signInThroughPage(page, user);
    states.set(key, await context.storageState());
    await context.close();
  }
  const opened = await openPage(browser, site, { storageState: states.get(key) });
  const auth = await readStateOf(states.get(key), site);
  assert.ok(auth?.accessToken, 'the kept browser state holds no access token');
  return opened;
}

function readStateOf(storageState, site) {
  const origin = storageState.origins.find((entry) => entry.origin === site.consoleUrl);
  const item = origin?.localStorage.find((entry) => entry.name === STORE_KEY);
  return item ? JSON.parse(item.value).state : null;
}
