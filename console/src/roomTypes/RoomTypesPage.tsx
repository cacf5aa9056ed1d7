import { useState, type MouseEvent } from 'react';
import { SimpleGrid, Skeleton, Stack, Text } from '@mantine/core';
import { askOnce } from '../shared/askOnce';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { PageHeader } from '../shared/PageHeader';
import type { RoomType } from './api';
import { useDeactivateRoomType, useRoomTypes, useUpdateRoomType } from './hooks';
import { RoomTypeCard } from './RoomTypeCard';
import { RoomTypeFormModal } from './RoomTypeFormModal';
import { RoomTypeImagesModal } from './RoomTypeImagesModal';

type Editing = null | 'new' | RoomType;

export function RoomTypesPage() {
  const [editing, setEditing] = useState<Editing>(null);
  const [imagesOf, setImagesOf] = useState<string | null>(null);
  const roomTypes = useRoomTypes();
  const deactivate = useDeactivateRoomType();
  const reactivate = useUpdateRoomType();

  const askToDeactivate = (press: MouseEvent, type: RoomType) => {
    if (!askOnce(press, deactivate, `Deactivate "${type.name}"? It will disappear from the public site.`)) return;
    deactivate.mutate(type.id, {
      onSuccess: () => notifySuccess('Room type deactivated.'),
      onError: (error) => notifyFailure(error),
    });
  };

  const reactivateType = (type: RoomType) =>
    reactivate.mutate(
      { id: type.id, input: { isActive: true } },
      { onSuccess: () => notifySuccess('Room type reactivated.'), onError: (error) => notifyFailure(error) },
    );

  const list = roomTypes.data ?? [];

  return (
    <Stack gap={20}>
      <PageHeader
        title="Room Types"
        subtitle="Manage the rooms guests can book for this property."
        action={{ label: 'New Room Type', onClick: () => setEditing('new') }}
      />
      {roomTypes.isLoading ? (
        <SimpleGrid cols={3} aria-busy>
          {[0, 1, 2].map((n) => (
            <Skeleton key={n} h={220} radius="md" />
          ))}
        </SimpleGrid>
      ) : list.length === 0 ? (
        <Text c="dimmed">No room types yet - create your first one.</Text>
      ) : (
        <SimpleGrid cols={3}>
          {list.map((type) => (
            <RoomTypeCard
              key={type.id}
              roomType={type}
              onEdit={() => setEditing(type)}
              onManageImages={() => setImagesOf(type.id)}
              onDeactivate={(press) => askToDeactivate(press, type)}
              onReactivate={() => reactivateType(type)}
              deactivating={deactivate.isPending}
              reactivating={reactivate.isPending}
            />
          ))}
        </SimpleGrid>
      )}
      <RoomTypeFormModal
        opened={editing !== null}
        roomType={editing === 'new' ? null : editing}
        onClose={() => setEditing(null)}
      />
      <RoomTypeImagesModal roomTypeId={imagesOf} onClose={() => setImagesOf(null)} />
    </Stack>
  );
}
