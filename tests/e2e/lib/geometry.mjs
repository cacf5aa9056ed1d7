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

/** The words under `scope` that are split over two lines: a label or a status must keep its words whole. */
export const splitWords = (scope) =>
  scope.evaluateAll((elements) => {
    const split = [];
    for (const element of elements) {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const match of node.textContent.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, match.index);
          range.setEnd(node, match.index + match[0].length);
          const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
          if (lines.size > 1) split.push(match[0]);
        }
      }
    }
    return split;
  });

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
