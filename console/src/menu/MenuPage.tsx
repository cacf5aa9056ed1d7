import { useState } from 'react';
import { Stack, Text } from '@mantine/core';
import { PageHeader } from '../shared/PageHeader';
import { useMenuCategories } from './hooks';
import { MenuCategoryCard } from './MenuCategoryCard';
import { NewMenuCategoryModal } from './NewMenuCategoryModal';
import { NewMenuItemModal } from './NewMenuItemModal';

export function MenuPage() {
  const menu = useMenuCategories();
  const [creatingCategory, setCreatingCategory] = useState(false);
  const [categoryName, setCategoryName] = useState('');
  // The item dialog is open exactly while it names a category.
  const [itemCategoryId, setItemCategoryId] = useState<string | null>(null);
  const categories = menu.data ?? [];
  const itemsOf = (id: string | null) => categories.find((category) => category.id === id)?.items.length ?? 0;

  return (
    <Stack gap={20}>
      <PageHeader
        title="Restaurant Menu"
        subtitle="Categories and dishes shown on the public Restaurant page."
        action={{ label: 'New Category', onClick: () => setCreatingCategory(true) }}
        lightTitleWhenDark
      />
      {menu.isLoading ? (
        <Text c="dimmed">Loading...</Text>
      ) : categories.length === 0 ? (
        <Text c="dimmed">No menu categories yet - add your first one.</Text>
      ) : (
        <Stack gap="md">
          {categories.map((category, index) => (
            <MenuCategoryCard key={category.id} categories={categories} index={index} onAddItem={setItemCategoryId} />
          ))}
        </Stack>
      )}
      <NewMenuCategoryModal
        opened={creatingCategory}
        onClose={() => setCreatingCategory(false)}
        name={categoryName}
        onNameChange={setCategoryName}
        nextSortOrder={menu.data?.length ?? 0}
      />
      <NewMenuItemModal
        opened={itemCategoryId !== null}
        onClose={() => setItemCategoryId(null)}
        categoryId={itemCategoryId ?? ''}
        nextSortOrder={itemsOf(itemCategoryId)}
      />
    </Stack>
  );
}
