// The desktop app under WebDriver: one WebKitWebDriver and one session of the
// shell's test build per flow file, an X server and a profile folder (the
// shell's storage) per session, and what the flows look for on the page.
import { before, after } from 'node:test';
import { createWriteStream, readdirSync, readFileSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { Builder, until } from 'selenium-webdriver';
import { freePort } from '../../lib/ports.mjs';
import { startProcess, stopProcess } from '../../lib/processes.mjs';
import { runEnv } from '../../lib/run-env.mjs';
import { startDisplay } from './display.mjs';
import { STORE_KEY } from '../../lib/console-texts.mjs';

// The name the test build reports to the driver.
const BROWSER_NAME = 'brimhale-os';
// Where the console lives inside the shell.
export const APP_ORIGIN = 'brimhale://localhost';
// Generous: the flows share the machine's cores with builds and other suites.
export const WAIT_MS = 20000;

const desktop = () => runEnv().desktop;

async function waitForDriver(url, child, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended at start (exit ${child.exitCode})`);
    try {
      const status = await (await fetch(`${url}/status`, { signal: AbortSignal.timeout(1000) })).json();
      if (status.value?.ready) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`WebKitWebDriver did not answer on ${url} within ${timeoutMs} ms`);
}

/**
 * Starts the driver and a session of the shell whose storage is the folder
 * named `profile` of this run (a later session on the same profile finds what
 * the earlier one stored). `binary` starts another test build instead of the
 * run's. Resolves with { driver, quit }.
 */
export async function openDesktop(profile, { binary } = {}) {
  const { profilesDir, logDir } = desktop();
  const shell = binary ?? desktop().shell;
  const home = path.join(profilesDir, profile);
  await mkdir(home, { recursive: true });
  const port = await freePort();
  // A screen of its own: on a shared one, each new session's window takes the
  // focus from the others, and the blur closes whatever dropdown is open there.
  const screen = await startDisplay(home, logDir, `${profile}-${port}`);
  const log = createWriteStream(path.join(logDir, `webdriver-${profile}-${port}.log`));
  await new Promise((resolve, reject) => log.once('open', resolve).once('error', reject));
  // The driver starts the shell with its own environment: display and storage.
  const child = startProcess('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: {
      ...process.env,
      DISPLAY: screen.display,
      HOME: home,
      NO_AT_BRIDGE: '1',
      XDG_DATA_HOME: path.join(home, 'data'),
      XDG_CACHE_HOME: path.join(home, 'cache'),
      XDG_CONFIG_HOME: path.join(home, 'config'),
    },
    stdio: ['ignore', log, log],
  });
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(url, child, 10000);
    const driver = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: BROWSER_NAME,
        // Any alert that no flow waits for (such as one at start) is accepted.
        unhandledPromptBehavior: 'accept',
        'webkitgtk:browserOptions': { binary: shell, args: ['--automation'] },
      })
      .build();
    await driver.manage().setTimeouts({ script: WAIT_MS, pageLoad: 30000 });
    const quit = async () => {
      // Ending the session closes the window, and the driver then answers
      // "no such window": the session is gone all the same.
      await driver.quit().catch(() => {});
      await stopProcess(child);
      await groupGone(child.pid);
      await screen.stop();
      log.end();
    };
    return { driver, quit };
  } catch (error) {
    await stopProcess(child);
    await screen.stop();
    log.end();
    throw error;
  }
}

// The shell runs in the driver's process group: once no live process is left
// in it, nothing of the session holds its storage any more. (Orphans of the
// group stay as zombies until the run ends: they hold nothing.)
function liveMembers(pgid) {
  return readdirSync('/proc').filter((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, , group] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return Number(group) === pgid && state !== 'Z';
    } catch {
      return false;
    }
  });
}

async function groupGone(pgid) {
  for (let i = 0; i < 100; i += 1) {
    if (liveMembers(pgid).length === 0) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the session's processes (group ${pgid}) did not end`);
}

/**
 * One session for the flow file, opened before its first flow and quit after
 * its last; `restart()` quits it and starts the app again on the same storage.
 */
export function useDesktop(profile, options) {
  let opened = null;
  const handle = {
    driver: null,
    async restart() {
      await opened?.quit();
      opened = null;
      opened = await openDesktop(profile, options);
      handle.driver = opened.driver;
    },
  };
  before(async () => {
    opened = await openDesktop(profile, options);
    handle.driver = opened.driver;
  });
  after(async () => {
    await opened?.quit();
  });
  return handle;
}

/** Saves a screenshot of the window's page into the run's output folder. */
export async function screenshot(driver, name) {
  // Let the last change reach the screen.
  await driver.executeAsyncScript(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
  );
  const file = path.join(runEnv().outputDir, `${name}.png`);
  await writeFile(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
  return file;
}

/** Goes to a path of the console, as a typed address would. */
export async function goTo(driver, pathname) {
  await driver.get(`${APP_ORIGIN}${pathname}`);
}

export async function waitForPath(driver, pathname) {
  await waitOrShow(
    driver,
    async () => new URL(await driver.getCurrentUrl()).pathname === pathname,
    `the page did not reach ${pathname}`,
  );
}

// Finds one element in the page by what a user sees: its role and its name
// (label, aria-label or text), within `scope` (an element, or the document).
// Answers null while there is none.
const FIND = `
const [kind, name, scope, exact] = arguments;
const root = scope || document;
const clean = (text) => (text || '').replace(/\\s+/g, ' ').trim();
const matches = (text) => { const t = clean(text).replace(/\\s*\\*$/, ''); return exact ? t === name : t.includes(name); };
const labelOf = (el) => {
  if (el.getAttribute('aria-label')) return el.getAttribute('aria-label');
  const by = el.getAttribute('aria-labelledby');
  if (by) return by.split(' ').map((id) => document.getElementById(id)?.textContent || '').join(' ');
  if (el.labels && el.labels.length) return el.labels[0].textContent;
  return '';
};
const visible = (el) => el.getClientRects().length > 0;
const SELECTORS = {
  button: 'button, [role="button"]',
  textbox: 'input:not([type="file"]):not([type="hidden"]), textarea',
  dialog: '[role="dialog"]',
  heading: 'h1, h2, h3, h4, h5, h6',
  article: 'article',
  option: '[role="option"]',
  link: 'a',
  row: 'tr',
  figure: 'figure',
  text: '*',
};
const nameOf = (el) => kind === 'textbox' || kind === 'dialog' || kind === 'article' || kind === 'figure'
  ? labelOf(el) : (labelOf(el) || el.textContent);
const candidates = [...root.querySelectorAll(SELECTORS[kind])].filter(visible);
if (kind === 'text') {
  // The innermost element whose own text is the text.
  return candidates.find((el) => matches(el.textContent) && ![...el.children].some((child) => matches(child.textContent))) || null;
}
if (kind === 'row') return candidates.find((el) => [...el.querySelectorAll('td *, td')].some((cell) => cell.children.length === 0 && matches(cell.textContent))) || null;
return candidates.find((el) => matches(nameOf(el))) || null;
`;

let failures = 0;

// A wait that fails leaves a screenshot of what was shown instead.
async function waitOrShow(driver, condition, message, timeoutMs = WAIT_MS) {
  try {
    return await driver.wait(condition, timeoutMs, message);
  } catch (error) {
    failures += 1;
    const name = `failed-${path.basename(process.argv[1] ?? 'flow', '.test.mjs')}-${process.pid}-${failures}`;
    await screenshot(driver, name).catch(() => {});
    throw error;
  }
}

/** Waits until `condition` answers a truthy value, and answers it. */
export const waitUntil = (driver, condition, message, timeoutMs) => waitOrShow(driver, condition, message, timeoutMs);

// The element FIND answers, or undefined when it left the page as the driver
// made a handle of it (WebKit's driver makes it after the script has run, when
// a dialog or notice on its way out may be gone): the next look decides.
async function lookUp(driver, kind, name, within, exact) {
  try {
    return await driver.executeScript(FIND, kind, name, within, exact);
  } catch (error) {
    if (error.name === 'StaleElementReferenceError' && /create the node handle/.test(error.message)) return undefined;
    throw error;
  }
}

/** Waits for the element of `kind` named `name` (exactly, unless { exact: false }) and answers it. */
export async function find(driver, kind, name, { within = null, exact = true } = {}) {
  return waitOrShow(
    driver,
    async () => (await lookUp(driver, kind, name, within, exact)) ?? false,
    `no ${kind} named "${name}" appeared`,
  );
}

/** Waits until no element of `kind` named `name` is shown. */
export async function gone(driver, kind, name, { within = null, exact = true } = {}) {
  await waitOrShow(
    driver,
    async () => (await lookUp(driver, kind, name, within, exact)) === null,
    `the ${kind} named "${name}" is still shown`,
  );
}

// True once the element has kept its place and size for two frames.
const SETTLED = `
const [el, done] = [arguments[0], arguments[arguments.length - 1]];
const box = () => JSON.stringify(el.getBoundingClientRect());
const first = box();
requestAnimationFrame(() => requestAnimationFrame(() => done(box() === first)));
`;

/**
 * Clicks the element of `kind` named `name` once it has stopped moving: the
 * driver clicks at the element's centre, which a dropdown or dialog still
 * sliding into place would not be under yet.
 */
export async function click(driver, kind, name, options) {
  const element = await find(driver, kind, name, options);
  await waitOrShow(
    driver,
    () => driver.executeAsyncScript(SETTLED, element),
    `the ${kind} named "${name}" keeps moving`,
  );
  // Notifications sit over the page's top-right buttons: the update check's
  // can arrive at any time, and a loaded machine keeps the last change's
  // open past its 2.5 s. A user would close them and press again.
  for (let attempt = 1; ; attempt += 1) {
    try {
      await element.click();
      return;
    } catch (error) {
      if (error.name !== 'ElementClickInterceptedError' || attempt === 3) throw error;
    }
    await closeNoticesInTheWay(driver);
  }
}

const CLOSE_NOTICES = `
const notices = [...document.querySelectorAll('.mantine-Notifications-root [role="alert"]')];
for (const notice of notices) notice.querySelector('button')?.click();
return notices.length;
`;

/** Closes every notification on screen and waits until they are gone. */
async function closeNoticesInTheWay(driver) {
  await waitOrShow(
    driver,
    async () => (await driver.executeScript(CLOSE_NOTICES)) === 0,
    'the notifications stay open',
  );
}

/** Types `text` into the text box labelled `label`. */
export async function type(driver, label, text, options) {
  await (await find(driver, 'textbox', label, options)).sendKeys(text);
}

/** Chooses `option` in the select labelled `label`. */
export async function choose(driver, label, option, options) {
  await click(driver, 'textbox', label, options);
  await click(driver, 'option', option);
}

/** Waits for the page's alert or confirm, answers it and resolves with its text. */
export async function answerDialog(driver, accept) {
  await driver.wait(until.alertIsPresent(), WAIT_MS, 'no dialog appeared');
  const dialog = await driver.switchTo().alert();
  const text = await dialog.getText();
  if (accept) await dialog.accept();
  else await dialog.dismiss();
  return text;
}

/** The console's persisted sign-in state, as the page stores it. */
export async function storedAuth(driver) {
  const text = await driver.executeScript('return window.localStorage.getItem(arguments[0]);', STORE_KEY);
  return text === null ? null : JSON.parse(text).state;
}
