import { apiRequest } from '../api/client';
import type { Scope } from '../shared/queryKeys';
import type { ReorderItem } from '../shared/swapSortOrder';

export interface MenuItem {
  id: string;
  name: string;
  description: string;
  /** Kenyan shillings. */
  price: number;
  isActive: boolean;
  sortOrder: number;
}

export interface MenuCategory {
  id: string;
  name: string;
  isActive: boolean;
  sortOrder: number;
  /** All of them, inactive ones too, in display order. */
  items: MenuItem[];
}

export interface NewMenuItemInput {
  name: string;
  description: string;
  /** '' when the number field was emptied. */
  price: number | string;
  sortOrder: number;
}

const base = '/admin/menu-categories';
const query = (propertyId: Scope) => ({ query: { propertyId } });

export function listMenuCategories(propertyId: Scope): Promise<MenuCategory[]> {
  return apiRequest<MenuCategory[]>(base, query(propertyId));
}

export async function createMenuCategory(input: { name: string; sortOrder: number }, propertyId: Scope) {
  await apiRequest(base, { method: 'POST', body: input, ...query(propertyId) });
}

export async function updateMenuCategory(id: string, input: Partial<MenuCategory>, propertyId: Scope) {
  await apiRequest(`${base}/${id}`, { method: 'PATCH', body: input, ...query(propertyId) });
}

export async function reorderMenuCategories(items: ReorderItem[], propertyId: Scope) {
  await apiRequest(`${base}/reorder`, { method: 'PATCH', body: { items }, ...query(propertyId) });
}

export async function createMenuItem(categoryId: string, input: NewMenuItemInput, propertyId: Scope) {
  await apiRequest(`${base}/${categoryId}/items`, { method: 'POST', body: input, ...query(propertyId) });
}

export async function updateMenuItem(categoryId: string, itemId: string, input: Partial<MenuItem>, propertyId: Scope) {
  await apiRequest(`${base}/${categoryId}/items/${itemId}`, { method: 'PATCH', body: input, ...query(propertyId) });
}

export async function reorderMenuItems(categoryId: string, items: ReorderItem[], propertyId: Scope) {
  await apiRequest(`${base}/${categoryId}/items/reorder`, { method: 'PATCH', body: { items }, ...query(propertyId) });
}

export async function deleteMenuCategoryPermanently(id: string, propertyId: Scope) {
  await apiRequest(`${base}/${id}/permanent`, { method: 'DELETE', ...query(propertyId) });
}

export async function deleteMenuItemPermanently(categoryId: string, itemId: string, propertyId: Scope) {
  await apiRequest(`${base}/${categoryId}/items/${itemId}/permanent`, { method: 'DELETE', ...query(propertyId) });
}

/** "KSh " and the price in the platform's default number format for the user's locale. */
export function menuPrice(price: number): string {
  return `KSh ${price.toLocaleString()}`;
}

/** The confirmation before a category goes, counting every item it holds. */
export function categoryDeletionQuestion(category: Pick<MenuCategory, 'name' | 'items'>): string {
  const n = category.items.length;
  return n > 0
    ? `Permanently delete "${category.name}" AND its ${n} item(s)? This cannot be undone.`
    : `Permanently delete "${category.name}"? This cannot be undone.`;
}
