import { describe, expect, it } from 'vitest';
import { categoryDeletionQuestion, menuPrice } from './api';

// The suite runs under an English locale and this file again under a German
// one (LC_ALL, vite.config.ts): the price follows whichever is in force.
const german = process.env.LC_ALL === 'de_DE.UTF-8';
describe('menuPrice', () => {
  it.each([
    { price: 1250, english: 'KSh 1,250', german: 'KSh 1.250' },
    { price: 0, english: 'KSh 0', german: 'KSh 0' },
    { price: 1250.5, english: 'KSh 1,250.5', german: 'KSh 1.250,5' },
    { price: 1234567.891, english: 'KSh 1,234,567.891', german: 'KSh 1.234.567,891' },
  ])('shows $price as "$english", or "$german" in German', ({ price, ...shown }) => {
    expect(menuPrice(price)).toBe(german ? shown.german : shown.english);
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
