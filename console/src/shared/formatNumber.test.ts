import { formatNumber } from './formatNumber';

// Also run under a German locale (vite.config.ts): the figures stay en-KE.

it.each([
  [1234567, '1,234,567'],
  [0, '0'],
  [2.5, '2.5'],
  [12500, '12,500'],
  [1234.5, '1,234.5'],
  [1.23456, '1.235'],
  [0.0005, '0.001'],
  [-0.0005, '-0.001'],
  [2.1, '2.1'],
  [-9876.54321, '-9,876.543'],
])('%d is shown as %s', (value, expected) => {
  expect(formatNumber(value)).toBe(expected);
});

it.each(['12500.00', '', 'n/a'])('returns the text %j unchanged', (value) => {
  expect(formatNumber(value)).toBe(value);
});
