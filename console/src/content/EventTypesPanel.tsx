import type { MouseEvent } from 'react';
import { ActionIcon, Card, Group, Image, Stack, Text } from '@mantine/core';
import { ArrowDown, ArrowUp, Trash2 } from 'lucide-react';
import { swapSortOrder } from '../shared/swapSortOrder';
import type { EventType } from './api';
import { useDeleteEventType, useEventTypes, useReorderEventTypes } from './hooks';
import { NewButton, PanelList } from './PanelList';
import { askOnce } from '../shared/askOnce';

export function EventTypesPanel({ onNew }: { onNew: () => void }) {
  const eventTypes = useEventTypes();
  const reorder = useReorderEventTypes();
  const deleteEventType = useDeleteEventType();
  const list = eventTypes.data ?? [];

  // Moves and deletions report nothing; the list shows the change once read again.
  const move = (index: number, direction: -1 | 1) => {
    const items = swapSortOrder(eventTypes.data, index, direction);
    if (items) reorder.mutate(items);
  };
  const remove = (press: MouseEvent, type: EventType) => {
    if (askOnce(press, deleteEventType, `Deactivate "${type.title}"?`)) deleteEventType.mutate(type.id);
  };

  return (
    <Stack>
      <NewButton label="New Event Type" onClick={onNew} />
      <PanelList loading={eventTypes.isLoading} empty={list.length === 0} emptyText="No event types yet.">
        <Stack gap="xs">
          {list.map((type, index) => (
            <Card key={type.id} withBorder padding="sm" component="article" aria-label={type.title}>
              <Group justify="space-between" wrap="nowrap">
                <Group wrap="nowrap" align="flex-start" miw={0}>
                  {type.imageUrl !== '' ? (
                    <Image src={type.imageUrl} w={60} h={44} fit="cover" radius="sm" alt="" />
                  ) : null}
                  <div className="min-w-0">
                    <Text fw={600}>{type.title}</Text>
                    <Text size="sm" c="dimmed">
                      {type.description}
                    </Text>
                  </div>
                </Group>
                <Group gap="xs" wrap="nowrap">
                  <ActionIcon
                    variant="light"
                    aria-label="Move up"
                    disabled={index === 0}
                    onClick={() => move(index, -1)}
                  >
                    <ArrowUp size={16} />
                  </ActionIcon>
                  <ActionIcon
                    variant="light"
                    aria-label="Move down"
                    disabled={index === list.length - 1}
                    onClick={() => move(index, 1)}
                  >
                    <ArrowDown size={16} />
                  </ActionIcon>
                  <ActionIcon variant="light" color="red" aria-label="Delete" onClick={(press) => remove(press, type)}>
                    <Trash2 size={16} />
                  </ActionIcon>
                </Group>
              </Group>
            </Card>
          ))}
        </Stack>
      </PanelList>
    </Stack>
  );
}
