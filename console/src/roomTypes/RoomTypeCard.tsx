import type { MouseEvent } from 'react';
import { ActionIcon, Card, Group, Image, Stack, Text } from '@mantine/core';
import { Ban, Image as ImageIcon, Pencil, RotateCcw } from 'lucide-react';
import { StatusBadge } from '../shared/cards';
import type { RoomType } from './api';
import { CARD_PLACEHOLDER, coverImage } from './images';

export interface RoomTypeCardProps {
  roomType: RoomType;
  onEdit: () => void;
  onManageImages: () => void;
  onDeactivate: (press: MouseEvent) => void;
  onReactivate: () => void;
  /** A deactivation or reactivation of some type is pending: every card's button waits. */
  deactivating: boolean;
  reactivating: boolean;
}

export function RoomTypeCard({
  roomType,
  onEdit,
  onManageImages,
  onDeactivate,
  onReactivate,
  deactivating,
  reactivating,
}: RoomTypeCardProps) {
  const cover = coverImage(roomType);
  return (
    <Card withBorder radius="md" padding="md" aria-label={roomType.name} component="article">
      <Card.Section>
        <Image src={cover?.url} fallbackSrc={CARD_PLACEHOLDER} h={130} fit="cover" alt={roomType.name} />
      </Card.Section>
      <Stack gap={6} mt="sm">
        {/* A long name is cut, whole on hover; the badge keeps its room. */}
        <Group justify="space-between" wrap="nowrap">
          <Text fw={600} truncate="end" title={roomType.name} miw={0}>
            {roomType.name}
          </Text>
          <div className="shrink-0">
            <StatusBadge
              value={roomType.isActive ? 'active' : 'inactive'}
              color={roomType.isActive ? 'green' : 'gray'}
            />
          </div>
        </Group>
        <Text size="sm" c="dimmed">
          {`${roomType.bedType ?? ''} · ${roomType.maxAdults} adults, ${roomType.maxChildren} children`}
        </Text>
        <Text fw={600} className="text-accent-700">
          {/* The amount and its currency stay on one line. */}
          {`${roomType.basePrice}\u00a0${roomType.currency} / night`}
        </Text>
        <Group gap="xs">
          <ActionIcon variant="light" color="primary" title="Edit" aria-label="Edit" onClick={onEdit}>
            <Pencil size={16} />
          </ActionIcon>
          <ActionIcon
            variant="light"
            color="secondary"
            title="Manage images"
            aria-label="Manage images"
            onClick={onManageImages}
          >
            <ImageIcon size={16} />
          </ActionIcon>
          {roomType.isActive ? (
            <ActionIcon
              variant="light"
              color="red"
              title="Deactivate"
              aria-label="Deactivate"
              loading={deactivating}
              onClick={onDeactivate}
            >
              <Ban size={16} />
            </ActionIcon>
          ) : (
            <ActionIcon
              variant="light"
              color="green"
              title="Reactivate"
              aria-label="Reactivate"
              loading={reactivating}
              onClick={onReactivate}
            >
              <RotateCcw size={16} />
            </ActionIcon>
          )}
        </Group>
      </Stack>
    </Card>
  );
}
