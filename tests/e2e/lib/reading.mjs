// What the width pass and the dark-scheme run share: the names people
// really have, and the reading of one page at 1024, 900 and 768 px.
import { screenshot } from './browser.mjs';
import {
  atWidth,
  controlsOutside,
  cutBadges,
  longWord,
  outsideCards,
  pageWiderThanWindow,
  splitWords,
  wrappedValues,
} from './geometry.mjs';
import { switchProperty } from './inventory.mjs';
import { runEnv } from './run-env.mjs';
import { openSignedInPage } from './session.mjs';

export const superadmin = () => ({ ...runEnv().admin, role: 'superadmin' });

/**
 * `fn` run once, by the first flow that needs what it makes (a hook would
 * run before the browser is up); later calls share its answer.
 */
export function once(fn) {
  let made = null;
  return () => (made ??= fn());
}

/** A page of the superadmin at work on `property` (one of PROPERTIES), opened at `path`. */
export async function openAtWork(browser, site, property, path) {
  const opened = await openSignedInPage(browser, site, superadmin());
  await opened.page.goto(path);
  await switchProperty(opened.page, property.label);
  return opened;
}

/** A long real name (40 letters with its blanks), a 30-character e-mail and the longest names the service takes. */
export function names(tag) {
  return {
    person: { firstName: 'Christabel Wanjiru', lastName: 'Nyambura-Ochieng Kamau' },
    email30: `wanjiru.${tag}@larkspur.test`.padStart(30, 'c'),
    // A booking's guest, an offer's title.
    huge: longWord(200, tag),
    // A staff member's or applicant's first name.
    longName: longWord(98, tag),
    // A room type's name.
    longType: longWord(192, tag),
  };
}

/** A day as the console shows it, "5 Mar 2025". */
export const shownDate = (iso) =>
  new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' }).format(
    new Date(`${iso}T00:00:00Z`),
  );

/**
 * What is wrong with the open page at 1024, 900 and 768 px: `values` (codes,
 * dates, amounts, phones) or a badge or button over two lines, anything out
 * of its card, a page wider than the window, an ordinary word broken (at 1024
 * and 900 px), a badge cut or a control that cannot be reached. Saves a
 * screenshot at each width under `shot`.
 */
export async function readingProblems(page, values, shot) {
  const main = page.locator('main main');
  const problems = [];
  const expectNone = (found, what) => {
    if (found.length > 0) problems.push(`${what}: ${JSON.stringify(found)}`);
  };
  for (const width of [1024, 900, 768]) {
    await atWidth(page, width);
    // The last width's checks scrolled the tables; the picture shows them from their start.
    await main.evaluate((box) => box.querySelectorAll('.table-responsive').forEach((table) => table.scrollTo(0, 0)));
    await screenshot(page, `${shot}-${width}`);
    const at = `at ${width} px`;
    expectNone(await wrappedValues(main, values), `on two lines ${at}`);
    expectNone(await outsideCards(main), `out of their card ${at}`);
    if (await pageWiderThanWindow(page)) problems.push(`the page is wider than the window ${at}`);
    // At 768 px a narrow column may wrap a sentence between its words.
    if (width >= 900) expectNone(await splitWords(main, { longest: 60 }), `words broken ${at}`);
    // A table wider than its card scrolls: what it holds is reached whole.
    expectNone(await cutBadges(main, { scrolled: true }), `badges cut ${at}`);
    for (const card of await main.locator('.mantine-Paper-root').all()) {
      expectNone(await controlsOutside(card, { scrolled: true }), `controls out of reach ${at}`);
    }
  }
  await atWidth(page, 1440);
  return problems;
}

/**
 * The colour of the text of the element that `locator` finds and of what it
 * is drawn on (the backgrounds of it and its ancestors laid over the white
 * canvas), and their contrast ratio.
 */
export const contrastOf = (locator) =>
  locator.evaluate((element) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    // Any CSS colour (oklch included) as [r, g, b, alpha].
    const rgba = (css) => {
      context.clearRect(0, 0, 1, 1);
      context.fillStyle = css;
      context.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = ([r, g, b, a], below) => [r, g, b].map((c, i) => c * a + below[i] * (1 - a));
    const layers = [];
    for (let up = element; up; up = up.parentElement) layers.unshift(getComputedStyle(up).backgroundColor);
    const ground = layers.reduce((below, layer) => over(rgba(layer), below), [255, 255, 255]);
    const text = over(rgba(getComputedStyle(element).color), ground);
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((c) => {
        const s = c / 255;
        return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(text), luminance(ground)].sort((a, b) => b - a);
    const hex = (rgb) => `#${rgb.map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`;
    return { text: hex(text), ground: hex(ground), ratio: (light + 0.05) / (dark + 0.05) };
  });
