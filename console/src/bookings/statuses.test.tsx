import { render, screen } from '@testing-library/react';
import { MantineProvider } from '@mantine/core';
import { appTheme } from '../app/theme';
import { BookingStatusBadge } from './BookingStatusBadge';
import { BOOKING_STATUSES, formatStatusLabel, nextStatuses, owes, statusColor } from './statuses';

it('labels each status with its first "_" as a blank', () => {
  expect(BOOKING_STATUSES.map(formatStatusLabel)).toEqual([
    'pending payment',
    'confirmed',
    'checked in',
    'checked out',
    'cancelled',
    'no show',
    'expired',
  ]);
});

it.each(['unknown', 'constructor', 'toString', ''])('gives the status %j no next statuses and no colour', (status) => {
  expect(nextStatuses(status)).toBeUndefined();
  expect(statusColor(status)).toBeUndefined();
});

it.each([
  [0, false],
  ['0.00', false],
  ['0.01', true],
  [1500, true],
  [-5, false],
])('reads a balance of %j as owed: %s', (balance, owed) => {
  expect(owes(balance)).toBe(owed);
});

it('colours a known status and leaves an unknown one to the primary colour', () => {
  render(
    <MantineProvider theme={appTheme} env="test">
      <BookingStatusBadge status="no_show" radius="sm" />
      <BookingStatusBadge status="on_hold" />
    </MantineProvider>,
  );
  const known = screen.getByText('no show').closest('.mantine-Badge-root') as HTMLElement;
  const unknown = screen.getByText('on hold').closest('.mantine-Badge-root') as HTMLElement;
  expect(known.style.getPropertyValue('--badge-bg')).toContain('red');
  expect(unknown.style.getPropertyValue('--badge-bg')).toContain('primary');
});
