/**
 * Asks `question` before a change, once per action: not for the second click
 * of a double click, nor while the change is still under way, when the press
 * would be dropped whatever the answer.
 */
export function askOnce(press: { detail: number }, change: { underWay: () => boolean }, question: string): boolean {
  if (press.detail > 1 || change.underWay()) return false;
  return window.confirm(question);
}
