// What the page flows do on top of desktop.mjs: find elements known by their
// aria-label only (a menu's sections, an item's group), read a table row's
// cells and a field's value, retype a field, take a dialog once it has opened
// and close the start-up update check's notices. Every wait leaves a
// screenshot when it fails.
import { click, find, waitUntil } from './desktop.mjs';

// What a script answers, or undefined when an element it answers left the
// page as the driver made a handle of it (see desktop.mjs): look again.
async function answerOf(driver, script, ...args) {
  try {
    return await driver.executeScript(script, ...args);
  } catch (error) {
    if (error.name === 'StaleElementReferenceError' && /create the node handle/.test(error.message)) return undefined;
    throw error;
  }
}

// The first shown element matching the selector whose aria-label is the name,
// within the scope (an element, or the document); null while there is none.
const LABELLED = `
const [selector, name, scope] = arguments;
return [...(scope || document).querySelectorAll(selector)].find(
  (el) => el.getClientRects().length > 0 && el.getAttribute('aria-label') === name) || null;
`;

/** Waits for the shown element matching `selector` labelled `name` and answers it. */
export const findLabelled = (driver, selector, name, { within = null } = {}) =>
  waitUntil(
    driver,
    async () => (await answerOf(driver, LABELLED, selector, name, within)) ?? false,
    `no ${selector} labelled "${name}" appeared`,
  );

/** Waits until no shown element matching `selector` is labelled `name`. */
export const goneLabelled = (driver, selector, name, { within = null } = {}) =>
  waitUntil(
    driver,
    async () => (await answerOf(driver, LABELLED, selector, name, within)) === null,
    `the ${selector} labelled "${name}" is still shown`,
  );

/** The shown text of each cell of a table row, blanks folded. */
export const cellsOf = (driver, row) =>
  driver.executeScript('return [...arguments[0].cells].map((c) => c.innerText.replace(/\\s+/g, " ").trim());', row);

/** The value of the text box labelled `label`. */
export const valueOf = async (driver, label, options) =>
  (await find(driver, 'textbox', label, options)).getAttribute('value');

/** The aria-labels of the shown elements matching `selector`, in page order. */
const labelsOf = (driver, selector) =>
  driver.executeScript(
    'return [...document.querySelectorAll(arguments[0])].filter((el) => el.getClientRects().length).map((el) => el.getAttribute("aria-label"));',
    selector,
  );

/** Waits until `before` comes ahead of `after` among the labels of `selector`. */
export const waitForOrder = (driver, selector, before, after) =>
  waitUntil(
    driver,
    async () => {
      const labels = await labelsOf(driver, selector);
      return labels.includes(before) && labels.indexOf(before) < labels.indexOf(after);
    },
    `"${before}" did not come before "${after}"`,
  );

/** Replaces what the text box labelled `label` holds with `text`, as a user selecting it all and typing does. */
export async function retype(driver, label, text, options) {
  const box = await find(driver, 'textbox', label, options);
  // Control+A, then Backspace: a cleared value that the page sees. The driver
  // lets go of Control only at the end of a call, so the keys go in two.
  await box.sendKeys('\uE009a');
  await box.sendKeys('\uE003', text);
}

// The notices of the start-up update check. Inside the run's network no
// update server answers: the check fails, and neither its notice nor the
// "checking" one before it closes by itself.
const UPDATE_END = ['Update check failed', 'Brimhale OS is up to date'];
const UPDATE_NOTICES = ['Checking for updates', ...UPDATE_END];
const NOTICES = `
const [titles] = arguments;
return [...document.querySelectorAll('.mantine-Notification-root')]
  .filter((n) => titles.includes(n.querySelector('.mantine-Notification-title')?.textContent.trim()));
`;

// The update notices shown; undefined while the page cannot say (an alert at
// start, a notice that left as the driver read it).
const updateNotices = (driver, titles) => answerOf(driver, NOTICES, titles);

/**
 * Waits for the start-up update check to end and closes its notices, as a
 * user does: they sit over the right end of the page's header, where the
 * pages keep their main button.
 */
export async function closeUpdateNotices(driver) {
  await waitUntil(
    driver,
    async () => ((await updateNotices(driver, UPDATE_END)) ?? []).length > 0,
    'the update check did not end',
  );
  for (;;) {
    const notices = await waitUntil(driver, () => updateNotices(driver, UPDATE_NOTICES), 'the notices cannot be read');
    if (notices.length === 0) return;
    // A notice's one button, its close button, has no name. A notice that
    // leaves meanwhile (the page started again) is read again.
    try {
      await click(driver, 'button', '', { within: notices[0] });
    } catch (error) {
      if (error.name === 'StaleElementReferenceError') continue;
      throw error;
    }
    // A closed notice leaves the page, and the driver forgets it.
    await waitUntil(
      driver,
      async () => ((await updateNotices(driver, UPDATE_NOTICES)) ?? notices).length < notices.length,
      'an update notice stays after its close button',
    );
  }
}

// True once the element has kept its place and size for ten frames: longer
// than the frame or two a transition waits before it starts moving.
const STILL = `
const [el, done] = [arguments[0], arguments[arguments.length - 1]];
const box = () => JSON.stringify(el.getBoundingClientRect());
const first = box();
let frames = 0;
const next = () => {
  if (box() !== first) return done(false);
  if (++frames === 10) return done(true);
  requestAnimationFrame(next);
};
requestAnimationFrame(next);
`;

/**
 * Waits for the dialog named `name` to have opened, and answers it: its focus
 * moved inside and its slide into place over. A dropdown opened before the
 * focus moves closes again, and a click while the dialog still slides lands
 * beside its target.
 */
export async function findOpenedDialog(driver, name, options) {
  const dialog = await find(driver, 'dialog', name, options);
  await waitUntil(
    driver,
    () => driver.executeScript('return arguments[0].contains(document.activeElement);', dialog),
    `the dialog "${name}" does not take the focus`,
  );
  await waitUntil(driver, () => driver.executeAsyncScript(STILL, dialog), `the dialog "${name}" keeps moving`);
  return dialog;
}
