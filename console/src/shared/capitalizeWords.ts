/** "deposit - 5000 KES" reads "Deposit - 5000 KES": only first letters change. */
export const capitalizeWords = (text: string) =>
  text.replace(/(^|\s)(\S)/g, (_all, space: string, letter: string) => space + letter.toUpperCase());
