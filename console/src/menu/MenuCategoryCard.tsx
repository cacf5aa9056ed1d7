import type { MouseEvent } from 'react';
import { ActionIcon, Badge, Button, Group, Paper, Stack, Text } from '@mantine/core';
import { ArrowDown, ArrowUp, Eye, EyeOff, Trash2, UtensilsCrossed } from 'lucide-react';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { swapSortOrder } from '../shared/swapSortOrder';
import { categoryDeletionQuestion, menuPrice, type MenuCategory, type MenuItem } from './api';
import {
  useDeleteMenuCategoryPermanently,
  useDeleteMenuItemPermanently,
  useMenuCategoryDeletionPending,
  useMenuItemDeletionPending,
  useReorderMenuCategories,
  useReorderMenuItems,
  useUpdateMenuCategory,
  useUpdateMenuItem,
} from './hooks';
import { askOnce } from '../shared/askOnce';

const reportFailure = { onError: (error: Error) => notifyFailure(error) };

/** Orange eye-off while shown, green eye while hidden; the title is its tooltip. */
function SwitchButton({ active, subtle, onClick }: { active: boolean; subtle?: boolean; onClick: () => void }) {
  const label = active ? 'Deactivate' : 'Activate';
  return (
    <ActionIcon
      size="sm"
      variant={subtle ? 'subtle' : 'light'}
      color={active ? 'orange' : 'green'}
      aria-label={label}
      title={label}
      onClick={onClick}
    >
      {active ? <EyeOff size={14} /> : <Eye size={14} />}
    </ActionIcon>
  );
}

function Arrows({
  first,
  last,
  onMove,
  subtle,
}: {
  first: boolean;
  last: boolean;
  onMove: (d: -1 | 1) => void;
  subtle?: boolean;
}) {
  const variant = subtle ? 'subtle' : 'light';
  return (
    <>
      <ActionIcon size="sm" variant={variant} aria-label="Move up" disabled={first} onClick={() => onMove(-1)}>
        <ArrowUp size={14} />
      </ActionIcon>
      <ActionIcon size="sm" variant={variant} aria-label="Move down" disabled={last} onClick={() => onMove(1)}>
        <ArrowDown size={14} />
      </ActionIcon>
    </>
  );
}

function ItemRow({ category, item, index }: { category: MenuCategory; item: MenuItem; index: number }) {
  const reorder = useReorderMenuItems();
  const update = useUpdateMenuItem();
  const remove = useDeleteMenuItemPermanently();
  const deleting = useMenuItemDeletionPending();
  const move = (direction: -1 | 1) => {
    const items = swapSortOrder(category.items, index, direction);
    if (items) reorder.mutate({ categoryId: category.id, items });
  };
  const deleteItem = (press: MouseEvent) => {
    if (!askOnce(press, remove, `Permanently delete "${item.name}"? This cannot be undone.`)) return;
    remove.mutate(
      { categoryId: category.id, itemId: item.id },
      { onSuccess: () => notifySuccess('Item permanently deleted.'), ...reportFailure },
    );
  };

  return (
    <Group
      justify="space-between"
      wrap="nowrap"
      py={6}
      className="border-b border-surface-100"
      aria-label={item.name}
      role="group"
    >
      <div className="min-w-0">
        <Group gap={6}>
          <Text size="sm" fw={500} miw={0}>
            {item.name}
          </Text>
          {!item.isActive ? (
            <Badge size="xs" variant="light" color="gray">
              inactive
            </Badge>
          ) : null}
        </Group>
        <Text size="xs" c="dimmed">
          {item.description}
        </Text>
      </div>
      <Group gap={4} wrap="nowrap">
        <Text size="sm" fw={600} ff="monospace" className="text-primary-700 whitespace-nowrap">
          {menuPrice(item.price)}
        </Text>
        <Arrows subtle first={index === 0} last={index === category.items.length - 1} onMove={move} />
        <SwitchButton
          subtle
          active={item.isActive}
          onClick={() =>
            update.mutate(
              { categoryId: category.id, itemId: item.id, input: { isActive: !item.isActive } },
              reportFailure,
            )
          }
        />
        <ActionIcon
          size="sm"
          variant="subtle"
          color="red"
          aria-label="Delete permanently"
          title="Delete permanently"
          loading={deleting}
          onClick={deleteItem}
        >
          <Trash2 size={14} />
        </ActionIcon>
      </Group>
    </Group>
  );
}

export interface MenuCategoryCardProps {
  categories: MenuCategory[];
  index: number;
  onAddItem: (categoryId: string) => void;
}

export function MenuCategoryCard({ categories, index, onAddItem }: MenuCategoryCardProps) {
  const category = categories[index];
  const reorder = useReorderMenuCategories();
  const update = useUpdateMenuCategory();
  const remove = useDeleteMenuCategoryPermanently();
  const deleting = useMenuCategoryDeletionPending();

  const move = (direction: -1 | 1) => {
    const items = swapSortOrder(categories, index, direction);
    if (items) reorder.mutate(items);
  };
  const deleteCategory = (press: MouseEvent) => {
    if (!askOnce(press, remove, categoryDeletionQuestion(category))) return;
    remove.mutate(category.id, {
      onSuccess: () => notifySuccess('Category permanently deleted.'),
      ...reportFailure,
    });
  };

  return (
    <Paper withBorder radius="md" p="md" component="section" aria-label={category.name}>
      {/* A name too long for one line with the controls takes the row; they move under it, still at the right. */}
      <Group justify="space-between">
        <Group gap="xs" miw={0}>
          <UtensilsCrossed size={18} className="text-primary-600" />
          <Text fw={700} size="lg" miw={0}>
            {category.name}
          </Text>
          {!category.isActive ? (
            <Badge variant="light" color="gray">
              inactive
            </Badge>
          ) : null}
        </Group>
        <Group gap={6} wrap="nowrap" className="ml-auto">
          <Arrows first={index === 0} last={index === categories.length - 1} onMove={move} />
          <SwitchButton
            active={category.isActive}
            onClick={() => update.mutate({ id: category.id, input: { isActive: !category.isActive } }, reportFailure)}
          />
          <Button size="xs" variant="light" color="red" loading={deleting} onClick={deleteCategory}>
            Delete Permanently
          </Button>
          <Button size="xs" variant="light" color="accent" onClick={() => onAddItem(category.id)}>
            + Item
          </Button>
        </Group>
      </Group>
      <Stack gap={0} pl="xl" mt="xs">
        {category.items.length === 0 ? (
          <Text size="sm" c="dimmed">
            No items in this category yet.
          </Text>
        ) : (
          category.items.map((item, at) => <ItemRow key={item.id} category={category} item={item} index={at} />)
        )}
      </Stack>
    </Paper>
  );
}
