// What a page draws in a narrow window or around a long word, measured from
// the elements' boxes rather than looked at.
import assert from 'node:assert/strict';

/** One unbroken word of `length` letters, ending in `tag` so that flows sharing a folder tell theirs apart. */
export const longWord = (length, tag = '') => `${'W'.repeat(Math.max(0, length - tag.length))}${tag}`;

/** Gives the page a window `width` px wide, as wide as the flows' other windows are high. */
export const atWidth = (page, width) => page.setViewportSize({ width, height: 900 });

/**
 * The texts of the shown badges under `scope` that show less than their whole text:
 * cut inside (text wider than the badge), or clipped by a box around them
 * that hides what overflows it. With `scrolled`, each badge is first scrolled
 * into view within the boxes that scroll (a table wider than its card).
 */
export const cutBadges = (scope, { scrolled = false } = {}) =>
  scope.locator('.mantine-Badge-root').evaluateAll(
    (badges, scrolled) =>
      badges
        .filter((badge) => {
          if (badge.getClientRects().length === 0) return false;
          if (
            [badge, ...badge.querySelectorAll('.mantine-Badge-label')].some((box) => box.scrollWidth > box.clientWidth)
          )
            return true;
          if (scrolled) badge.scrollIntoView({ block: 'nearest', inline: 'nearest' });
          const { left, right } = badge.getBoundingClientRect();
          if (right > document.documentElement.clientWidth + 0.5) return true;
          for (let up = badge.parentElement; up; up = up.parentElement) {
            if (getComputedStyle(up).overflowX === 'visible') continue;
            const frame = up.getBoundingClientRect();
            if (left < frame.left - 0.5 || right > frame.right + 0.5) return true;
          }
          return false;
        })
        .map((badge) => badge.textContent),
    scrolled,
  );

/**
 * The controls under `box` (buttons, fields, switches) that stand partly
 * outside it or outside the window, each as its label and its left and right
 * edges. A control reached only by scrolling sideways is out, unless
 * `scrolled` lets the boxes inside `box` scroll it into view first.
 */
export const controlsOutside = (box, { scrolled = false } = {}) =>
  box.evaluate((element, scrolled) => {
    const out = [];
    for (const control of element.querySelectorAll('button, input, [role="switch"]')) {
      if (control.getClientRects().length === 0 || control.type === 'file') continue;
      if (scrolled) control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const frame = element.getBoundingClientRect();
      const right = Math.min(frame.right, document.documentElement.clientWidth);
      const rect = control.getBoundingClientRect();
      if (rect.left < frame.left - 0.5 || rect.right > right + 0.5) {
        const label = control.getAttribute('aria-label') || control.textContent.trim();
        out.push({ label, left: Math.round(rect.left), right: Math.round(rect.right), frame: [frame.left, right] });
      }
    }
    return out;
  }, scrolled);

/**
 * The words under `scope` that are split over two lines: a label or a status
 * must keep its words whole. A line may end after a hyphen ("auto-" and
 * "matched" count as two words). Words longer than `longest` letters (a
 * 200-letter name) may break where they cannot fit, and are left out.
 */
export const splitWords = (scope, { longest = Infinity } = {}) =>
  scope.evaluateAll((elements, longest) => {
    const split = [];
    for (const element of elements) {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const match of node.textContent.matchAll(/[^\s-]+-*|-+/g)) {
          const range = document.createRange();
          range.setStart(node, match.index);
          range.setEnd(node, match.index + match[0].length);
          const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
          if (lines.size > 1 && match[0].length <= longest) split.push(match[0]);
        }
      }
    }
    return split;
  }, longest);

/** The font sizes of the text in the cells of the tables under `scope`, badges and buttons aside. */
export const cellFontSizes = (scope) =>
  scope.locator('td').evaluateAll((cells) => {
    const sizes = new Set();
    for (const cell of cells) {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (node.textContent.trim() === '' || parent.closest('.mantine-Badge-root, button')) continue;
        sizes.add(getComputedStyle(parent).fontSize);
      }
    }
    return [...sizes];
  });

/**
 * Asserts that no badge under `scope` is cut and no control of `box` leaves
 * it or the window; with `scrolled`, a table may scroll sideways within its
 * card, as long as everything in it can be scrolled into view whole.
 */
export async function assertWhole(scope, box, where, { scrolled = false } = {}) {
  assert.deepEqual(await cutBadges(scope, { scrolled }), [], `badges cut ${where}`);
  assert.deepEqual(await controlsOutside(box, { scrolled }), [], `controls out of sight ${where}`);
}

/**
 * What under `scope` takes more than one line though it must take one: each
 * of `values` (codes, dates, amounts, phones) wherever it is shown, and the
 * label of every badge and button.
 */
export const wrappedValues = (scope, values) =>
  scope.evaluate((root, values) => {
    // Boxes on one line overlap vertically; a box below all of them starts a new one.
    const lineCount = (rects) => {
      let lines = 0;
      let bottom = -Infinity;
      for (const rect of [...rects].filter((r) => r.width > 0).sort((a, b) => a.top - b.top)) {
        if (rect.top >= bottom - 1) lines += 1;
        bottom = Math.max(bottom, rect.bottom);
      }
      return lines;
    };
    const wrapped = new Set();
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement.getClientRects().length === 0) continue;
      for (const value of values) {
        for (let at = node.textContent.indexOf(value); at >= 0; at = node.textContent.indexOf(value, at + 1)) {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + value.length);
          if (lineCount(range.getClientRects()) > 1) wrapped.add(value);
        }
      }
    }
    for (const label of root.querySelectorAll('.mantine-Badge-label, .mantine-Button-label')) {
      if (label.getClientRects().length === 0) continue;
      const range = document.createRange();
      range.selectNodeContents(label);
      if (lineCount(range.getClientRects()) > 1) wrapped.add(label.textContent);
    }
    return [...wrapped];
  }, values);

/**
 * The elements and texts under the cards within `scope` (the bordered boxes
 * of the UI library) that stand partly outside their card, each as its tag or
 * the start of its text. What lies in a box that scrolls or clips within the
 * card is left to that box, which is itself checked.
 */
export const outsideCards = (scope) =>
  scope.evaluate((root) => {
    const out = new Set();
    const cards = [...root.querySelectorAll('.mantine-Paper-root')];
    if (root.matches('.mantine-Paper-root')) cards.push(root);
    for (const card of cards) {
      if (card.getClientRects().length === 0) continue;
      const frame = card.getBoundingClientRect();
      const boxedBelowCard = (node) => {
        for (let up = node.parentElement; up && up !== card; up = up.parentElement) {
          if (getComputedStyle(up).overflowX !== 'visible') return true;
        }
        return false;
      };
      const walker = document.createTreeWalker(card, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const isText = node.nodeType === Node.TEXT_NODE;
        if (isText && node.textContent.trim() === '') continue;
        if (boxedBelowCard(isText ? node : { parentElement: node.parentElement })) continue;
        let rect;
        if (isText) {
          const range = document.createRange();
          range.selectNodeContents(node);
          rect = range.getBoundingClientRect();
        } else {
          if (node.getClientRects().length === 0) continue;
          rect = node.getBoundingClientRect();
        }
        if (rect.width === 0 || rect.height === 0) continue;
        if (rect.left < frame.left - 0.5 || rect.right > frame.right + 0.5) {
          const what = isText ? node.textContent.trim() : `<${node.tagName.toLowerCase()} ${node.className}>`;
          out.add(
            `${what.slice(0, 40)} [${Math.round(rect.left)}, ${Math.round(rect.right)}] outside [${Math.round(frame.left)}, ${Math.round(frame.right)}]`,
          );
        }
      }
    }
    return [...out];
  });

/** True when the page is wider than the window, so that it would scroll sideways. */
export const pageWiderThanWindow = (page) =>
  page.evaluate(() => {
    const window = document.documentElement.clientWidth;
    return [document.documentElement, document.body, document.querySelector('main')].some(
      (element) => element.scrollWidth > window + 0.5 || element.getBoundingClientRect().right > window + 0.5,
    );
  });
