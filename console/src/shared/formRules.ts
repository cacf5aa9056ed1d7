// Field rules shared by the console's dialogs. Each returns the text shown
// under the field, or null when the value is acceptable.

export const requiredText = (value: string) => (value.trim() === '' ? 'Required' : null);

/** A number input's value ('' when empty) within its bounds. */
export const numberWithin =
  (min: number, max = Number.POSITIVE_INFINITY) =>
  (value: number | string) => {
    if (value === '' || value === null || value === undefined) return 'Required';
    const n = Number(value);
    if (Number.isNaN(n)) return 'Must be a number';
    if (n < min) return `Must be at least ${min}`;
    if (n > max) return `Must be at most ${max}`;
    return null;
  };
