import { before, after } from 'node:test';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { runEnv } from './run-env.mjs';

// Debian's Chromium, with what this machine's closed network needs: no
// background connections, no component updates, no sync.
export const CHROMIUM = '/usr/bin/chromium';

const LAUNCH = {
  executablePath: CHROMIUM,
  headless: true,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};

// Outside the desktop app every page load starts the update check, which
// ends in its failure; both notifications stay until closed.
const UPDATE_CHECK_NOTICES = ['Checking for updates', 'Update check failed'];

// The desktop window's size.
const VIEWPORT = { width: 1440, height: 900 };

/** Launches one browser for the flow file and closes it after the last flow. */
export function useBrowser() {
  const handle = { browser: null };
  before(async () => {
    handle.browser = await chromium.launch(LAUNCH);
  });
  after(async () => {
    await handle.browser?.close();
  });
  return handle;
}

/** A fresh context (its own local storage) on `site`'s console, and a page in it. */
export async function openPage(browser, site, { storageState } = {}) {
  const context = await browser.newContext({
    baseURL: site.consoleUrl,
    viewport: VIEWPORT,
    storageState,
    // The proxied stack's certificate is made for the run.
    ignoreHTTPSErrors: Boolean(site.selfSignedTls),
  });
  // Generous: the flows share two cores with builds and other suites.
  context.setDefaultTimeout(20000);
  context.setDefaultNavigationTimeout(30000);
  const page = await context.newPage();
  // They stand over the page's top-right buttons: closed whenever they
  // are in the way of an action.
  for (const title of UPDATE_CHECK_NOTICES) {
    await page.addLocatorHandler(updateNotice(page, title), (notice) => notice.getByRole('button').click());
  }
  return { context, page };
}

/** The alerts on the page other than the update check's notifications. */
export function alertsBesideUpdateCheck(page) {
  return UPDATE_CHECK_NOTICES.reduce(
    (alerts, title) => alerts.filter({ hasNot: page.getByText(title, { exact: true }) }),
    page.getByRole('alert'),
  );
}

/** The update check's notification of this title. */
function updateNotice(page, title) {
  return page.getByRole('alert').filter({ has: page.getByText(title, { exact: true }) });
}

/** Saves a full-page screenshot into the run's output folder. */
export async function screenshot(page, name) {
  const file = path.join(runEnv().outputDir, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}
