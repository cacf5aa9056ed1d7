import { numberValues, sanitizeNumber } from './numericFormat';

it.each([
  ['12a3', {}, '123'],
  ['1.2.3', {}, '1.23'],
  ['1,5', { allowedDecimalSeparators: ['.', ','] }, '1.5'],
  ['-4', {}, '-4'],
  ['-4', { allowNegative: false }, '4'],
  ['4-', {}, '4'],
  ['12.345', { decimalScale: 2 }, '12.34'],
  ['3.7', { decimalScale: 0 }, '3'],
  ['.', {}, '.'],
  ['', {}, ''],
])('keeps %j under %j as %j', (typed, options, kept) => {
  expect(sanitizeNumber(typed, options)).toBe(kept);
});

it.each([
  ['', undefined],
  ['-', undefined],
  ['.', undefined],
  ['1.', 1],
  ['-.5', -0.5],
  ['007', 7],
])('reads %j as %j', (text, floatValue) => {
  expect(numberValues(text)).toEqual({ floatValue, formattedValue: text, value: text });
});
