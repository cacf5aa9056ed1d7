/** One entry of a reorder request: the row and its new 0-based place in the list as shown. */
export interface ReorderItem {
  id: string;
  sortOrder: number;
}

/**
 * Moving the row at `index` one place (`direction` -1 up, +1 down) in the
 * list as shown: the moved row with its neighbour's index, then the
 * neighbour with the moved row's. The stored sort orders are not consulted.
 * Null when there is nothing to send: no list yet, or no neighbour that way.
 */
export function swapSortOrder(
  list: ReadonlyArray<{ id: string }> | undefined,
  index: number,
  direction: -1 | 1,
): ReorderItem[] | null {
  if (!list) return null;
  const other = index + direction;
  if (index < 0 || index >= list.length || other < 0 || other >= list.length) return null;
  return [
    { id: list[index].id, sortOrder: other },
    { id: list[other].id, sortOrder: index },
  ];
}
