import type { MouseEvent } from 'react';
import { ActionIcon, Badge, Button, Card, Group, SimpleGrid, Stack, Text } from '@mantine/core';
import { Trash2 } from 'lucide-react';
import { notifyFailure } from '../shared/notify';
import { discountText, type Offer } from './api';
import { useDeleteOffer, useOffers, useUpdateOffer } from './hooks';
import { NewButton, PanelList } from './PanelList';
import { askOnce } from '../shared/askOnce';

export function OffersPanel({ onNew }: { onNew: () => void }) {
  const offers = useOffers();
  const updateOffer = useUpdateOffer();
  const deleteOffer = useDeleteOffer();
  const list = offers.data ?? [];

  // A switch reports only its failure; a deletion reports nothing.
  const toggle = (offer: Offer) =>
    updateOffer.mutate(
      { id: offer.id, input: { isActive: !offer.isActive } },
      { onError: (error) => notifyFailure(error) },
    );
  const remove = (press: MouseEvent, offer: Offer) => {
    if (askOnce(press, deleteOffer, `Delete "${offer.title}"?`)) deleteOffer.mutate(offer.id);
  };

  return (
    <Stack>
      <NewButton label="New Offer" onClick={onNew} />
      <PanelList loading={offers.isLoading} empty={list.length === 0} emptyText="No offers yet.">
        <SimpleGrid cols={3}>
          {list.map((offer) => (
            <Card key={offer.id} withBorder radius="md" padding="sm" component="article" aria-label={offer.title}>
              {/* The badge stands beside the title while the title's longest word
                  fits there too, and under it, still at the right, when not. */}
              <Group justify="space-between" gap="xs" align="flex-start">
                <Text fw={600} className="min-w-0 grow basis-[min-content]">
                  {offer.title}
                </Text>
                <Badge variant="light" color={offer.isActive ? 'green' : 'gray'} className="ml-auto">
                  {offer.isActive ? 'active' : 'inactive'}
                </Badge>
              </Group>
              <Text size="sm" c="dimmed" lineClamp={2}>
                {offer.description}
              </Text>
              <Text size="sm" fw={500} className="text-accent-700">
                {discountText(offer)}
              </Text>
              {offer.code !== '' ? (
                <Text size="sm" c="dimmed" ff="monospace">
                  {'Code: '}
                  <span className="whitespace-nowrap">{offer.code}</span>
                </Text>
              ) : null}
              <Group gap="xs" mt="xs">
                <Button size="xs" variant="light" onClick={() => toggle(offer)}>
                  {offer.isActive ? 'Deactivate' : 'Activate'}
                </Button>
                <ActionIcon
                  color="red"
                  variant="light"
                  aria-label="Delete"
                  title="Delete"
                  onClick={(press) => remove(press, offer)}
                >
                  <Trash2 size={16} />
                </ActionIcon>
              </Group>
            </Card>
          ))}
        </SimpleGrid>
      </PanelList>
    </Stack>
  );
}
