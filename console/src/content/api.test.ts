import { describe, expect, it } from 'vitest';
import { discountText } from './api';

describe('discountText', () => {
  it.each([
    { discountType: 'percentage' as const, discountValue: 15, shown: '15% off' },
    { discountType: 'fixed_amount' as const, discountValue: 500, shown: '500 off' },
    { discountType: 'fixed_amount' as const, discountValue: 99.5, shown: '99.5 off' },
  ])('shows $discountType $discountValue as "$shown"', ({ shown, ...offer }) => {
    expect(discountText(offer)).toBe(shown);
  });
});
