import { describe, expect, it } from 'vitest';
import { swapSortOrder } from './swapSortOrder';

// Stored positions far from the indexes: only the places as shown count.
const rows = [
  { id: 'a', sortOrder: 4 },
  { id: 'b', sortOrder: 9 },
  { id: 'c', sortOrder: 12 },
];

describe('swapSortOrder', () => {
  it.each([
    { name: 'the first row up', index: 0, direction: -1 as const },
    { name: 'the last row down', index: 2, direction: 1 as const },
    { name: 'a row outside the list', index: 3, direction: -1 as const },
  ])('sends nothing for $name', ({ index, direction }) => {
    expect(swapSortOrder(rows, index, direction)).toBeNull();
  });

  it('sends nothing before a list has arrived, nor in a list of one', () => {
    expect(swapSortOrder(undefined, 0, 1)).toBeNull();
    expect(swapSortOrder([{ id: 'only' }], 0, 1)).toBeNull();
    expect(swapSortOrder([{ id: 'only' }], 0, -1)).toBeNull();
  });

  it.each([
    {
      name: 'the first row down',
      index: 0,
      direction: 1 as const,
      sent: [
        ['a', 1],
        ['b', 0],
      ],
    },
    {
      name: 'the last row up',
      index: 2,
      direction: -1 as const,
      sent: [
        ['c', 1],
        ['b', 2],
      ],
    },
    {
      name: 'the second row down',
      index: 1,
      direction: 1 as const,
      sent: [
        ['b', 2],
        ['c', 1],
      ],
    },
  ])('moving $name sends the moved row first, then its neighbour', ({ index, direction, sent }) => {
    expect(swapSortOrder(rows, index, direction)).toEqual(sent.map(([id, sortOrder]) => ({ id, sortOrder })));
  });

  it('uses the indexes of a list of two whose stored places are 4 and 9', () => {
    expect(swapSortOrder(rows.slice(0, 2), 1, -1)).toEqual([
      { id: 'b', sortOrder: 0 },
      { id: 'a', sortOrder: 1 },
    ]);
  });
});
