/** A number or a decimal written as text: shown as sent, read as a number only to compare or divide. */
export type Amount = number | string;
