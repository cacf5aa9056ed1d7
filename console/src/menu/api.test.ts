import { describe, expect, it } from 'vitest';
import { categoryDeletionQuestion, menuPrice } from './api';

// The suite runs under an English locale, where digits group with commas.
describe('menuPrice', () => {
  it.each([
    { price: 1250, shown: 'KSh 1,250' },
    { price: 0, shown: 'KSh 0' },
    { price: 1250.5, shown: 'KSh 1,250.5' },
    { price: 1234567.891, shown: 'KSh 1,234,567.891' },
  ])('shows $price as "$shown"', ({ price, shown }) => {
    expect(menuPrice(price)).toBe(shown);
  });
});

describe('categoryDeletionQuestion', () => {
  const item = (id: string) => ({ id, name: id, description: '', price: 0, isActive: id !== 'b', sortOrder: 0 });

  it('counts every item, inactive ones too', () => {
    expect(categoryDeletionQuestion({ name: 'Mains', items: ['a', 'b', 'c'].map(item) })).toBe(
      'Permanently delete "Mains" AND its 3 item(s)? This cannot be undone.',
    );
  });

  it('asks the shorter question for an empty category', () => {
    expect(categoryDeletionQuestion({ name: 'Mains', items: [] })).toBe(
      'Permanently delete "Mains"? This cannot be undone.',
    );
  });
});
