import { useRef, type MouseEvent } from 'react';
import { ActionIcon, Button, Card, FileButton, Group, Image, Select, SimpleGrid, Stack, Text } from '@mantine/core';
import { ArrowDown, ArrowUp, Trash2, Upload } from 'lucide-react';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { swapSortOrder } from '../shared/swapSortOrder';
import { GALLERY_CATEGORIES, type GalleryCategory } from './api';
import { useAddGalleryImage, useDeleteGalleryImage, useGalleryImages, useReorderGalleryImages } from './hooks';
import { PanelList } from './PanelList';
import { askOnce } from '../shared/askOnce';

// Any 300 by 200 picture with the words No Image serves.
const NO_IMAGE = 'https://placehold.co/300x200?text=No+Image';

const isCategory = (value: string | null): value is GalleryCategory =>
  (GALLERY_CATEGORIES as readonly string[]).includes(value ?? '');

export interface GalleryChoices {
  /** None: the whole gallery. */
  filter: GalleryCategory | undefined;
  setFilter: (category: GalleryCategory | undefined) => void;
  /** Always a category; it does not follow the filter. */
  uploadCategory: GalleryCategory;
  setUploadCategory: (category: GalleryCategory) => void;
}

export function GalleryPanel({ filter, setFilter, uploadCategory, setUploadCategory }: GalleryChoices) {
  const images = useGalleryImages(filter);
  const add = useAddGalleryImage();
  const reorder = useReorderGalleryImages();
  const deleteImage = useDeleteGalleryImage();
  const resetPicker = useRef<() => void>(null);
  const list = images.data ?? [];

  const pick = (file: File | null) => {
    if (!file) return;
    add.mutate(
      { file, category: uploadCategory },
      { onSuccess: () => notifySuccess('Image uploaded.'), onError: (error) => notifyFailure(error) },
    );
    resetPicker.current?.();
  };
  // Positions within the list as shown, filtered or not; nothing is reported.
  const move = (index: number, direction: -1 | 1) => {
    const items = swapSortOrder(images.data, index, direction);
    if (items) reorder.mutate(items);
  };
  const remove = (press: MouseEvent, id: string) => {
    if (askOnce(press, deleteImage, 'Delete this image?')) deleteImage.mutate(id);
  };

  return (
    <Stack>
      <Group justify="space-between">
        <Select
          w={200}
          aria-label="Filter by category"
          placeholder="Filter by category"
          data={GALLERY_CATEGORIES}
          clearable
          value={filter ?? null}
          onChange={(value) => setFilter(isCategory(value) ? value : undefined)}
        />
        <Group gap="xs">
          <Select
            w={140}
            aria-label="Upload category"
            data={GALLERY_CATEGORIES}
            allowDeselect={false}
            value={uploadCategory}
            onChange={(value) => {
              if (isCategory(value)) setUploadCategory(value);
            }}
          />
          <FileButton resetRef={resetPicker} onChange={pick} accept="image/jpeg,image/png,image/webp">
            {(props) => (
              <Button {...props} color="accent" leftSection={<Upload size={16} />} loading={add.isPending}>
                Upload
              </Button>
            )}
          </FileButton>
        </Group>
      </Group>
      <PanelList loading={images.isLoading} empty={list.length === 0} emptyText="No images in this category yet.">
        <SimpleGrid cols={4}>
          {list.map((image, index) => (
            <Card
              key={image.id}
              withBorder
              radius="md"
              padding={0}
              className="overflow-hidden"
              component="figure"
              aria-label={image.imageUrl}
              m={0}
            >
              <Image src={image.imageUrl || NO_IMAGE} fallbackSrc={NO_IMAGE} h={110} fit="cover" alt={image.category} />
              <Stack gap={4} p="xs">
                <Text size="xs" c="dimmed" truncate>
                  {image.caption ?? image.category}
                </Text>
                <Group justify="space-between">
                  <Group gap={4}>
                    <ActionIcon
                      size="sm"
                      variant="subtle"
                      aria-label="Move up"
                      disabled={index === 0}
                      onClick={() => move(index, -1)}
                    >
                      <ArrowUp size={14} />
                    </ActionIcon>
                    <ActionIcon
                      size="sm"
                      variant="subtle"
                      aria-label="Move down"
                      disabled={index === list.length - 1}
                      onClick={() => move(index, 1)}
                    >
                      <ArrowDown size={14} />
                    </ActionIcon>
                  </Group>
                  <ActionIcon
                    size="sm"
                    variant="subtle"
                    color="red"
                    aria-label="Delete"
                    onClick={(press) => remove(press, image.id)}
                  >
                    <Trash2 size={14} />
                  </ActionIcon>
                </Group>
              </Stack>
            </Card>
          ))}
        </SimpleGrid>
      </PanelList>
    </Stack>
  );
}
