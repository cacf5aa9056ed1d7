import { ActionIcon, Badge, Button, Card, Group, SimpleGrid, Stack, Text } from '@mantine/core';
import { Trash2 } from 'lucide-react';
import { notifyFailure } from '../shared/notify';
import { discountText, type Offer } from './api';
import { useDeleteOffer, useOffers, useUpdateOffer } from './hooks';
import { NewButton, PanelList } from './PanelList';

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
  const remove = (offer: Offer) => {
    if (window.confirm(`Delete "${offer.title}"?`)) deleteOffer.mutate(offer.id);
  };

  return (
    <Stack>
      <NewButton label="New Offer" onClick={onNew} />
      <PanelList loading={offers.isLoading} empty={list.length === 0} emptyText="No offers yet.">
        <SimpleGrid cols={3}>
          {list.map((offer) => (
            <Card key={offer.id} withBorder radius="md" padding="sm" component="article" aria-label={offer.title}>
              <Group justify="space-between" wrap="nowrap" gap="xs">
                <Text fw={600}>{offer.title}</Text>
                <Badge variant="light" color={offer.isActive ? 'green' : 'gray'}>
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
                  {`Code: ${offer.code}`}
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
                  onClick={() => remove(offer)}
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
