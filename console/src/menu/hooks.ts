import { useIsMutating, useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { useInvalidate } from '../shared/queryKeys';
import type { ReorderItem } from '../shared/swapSortOrder';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  createMenuCategory,
  createMenuItem,
  deleteMenuCategoryPermanently,
  deleteMenuItemPermanently,
  listMenuCategories,
  reorderMenuCategories,
  reorderMenuItems,
  updateMenuCategory,
  updateMenuItem,
  type MenuCategory,
  type MenuItem,
  type NewMenuItemInput,
} from './api';
import { menuKeys } from './keys';

export function useMenuCategories() {
  const { propertyId } = usePropertyScope();
  return useQuery({ queryKey: menuKeys.of(propertyId), queryFn: () => listMenuCategories(propertyId) });
}

/** Resolves once the menu on screen has been fetched again. */
export const useInvalidateMenu = () => useInvalidate(menuKeys);

// Every change waits for the refreshed menu before its caller's steps run.
function useMenuChange<Variables>(
  change: (variables: Variables, propertyId: string | undefined) => Promise<void>,
  key?: readonly unknown[],
) {
  return useScopedMutation(change, { invalidate: useInvalidateMenu(), waitForRefetch: true, key });
}

const CATEGORY_DELETION = ['menuCategoryDeletion'] as const;
const ITEM_DELETION = ['menuItemDeletion'] as const;

export const useCreateMenuCategory = () =>
  useMenuChange((input: { name: string; sortOrder: number }, propertyId) => createMenuCategory(input, propertyId));

export const useUpdateMenuCategory = () =>
  useMenuChange(({ id, input }: { id: string; input: Partial<MenuCategory> }, propertyId) =>
    updateMenuCategory(id, input, propertyId),
  );

export const useReorderMenuCategories = () =>
  useMenuChange((items: ReorderItem[], propertyId) => reorderMenuCategories(items, propertyId));

export const useCreateMenuItem = () =>
  useMenuChange(({ categoryId, input }: { categoryId: string; input: NewMenuItemInput }, propertyId) =>
    createMenuItem(categoryId, input, propertyId),
  );

export const useUpdateMenuItem = () =>
  useMenuChange(
    ({ categoryId, itemId, input }: { categoryId: string; itemId: string; input: Partial<MenuItem> }, propertyId) =>
      updateMenuItem(categoryId, itemId, input, propertyId),
  );

export const useReorderMenuItems = () =>
  useMenuChange(({ categoryId, items }: { categoryId: string; items: ReorderItem[] }, propertyId) =>
    reorderMenuItems(categoryId, items, propertyId),
  );

export const useDeleteMenuCategoryPermanently = () =>
  useMenuChange((id: string, propertyId) => deleteMenuCategoryPermanently(id, propertyId), CATEGORY_DELETION);

export const useDeleteMenuItemPermanently = () =>
  useMenuChange(
    ({ categoryId, itemId }: { categoryId: string; itemId: string }, propertyId) =>
      deleteMenuItemPermanently(categoryId, itemId, propertyId),
    ITEM_DELETION,
  );

// One deletion at a time: while any category's (or any item's) is pending,
// every category's (or item's) delete button is busy.
export const useMenuCategoryDeletionPending = () => useIsMutating({ mutationKey: CATEGORY_DELETION }) > 0;
export const useMenuItemDeletionPending = () => useIsMutating({ mutationKey: ITEM_DELETION }) > 0;
