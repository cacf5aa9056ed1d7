import { useState } from 'react';
import { Stack, Tabs } from '@mantine/core';
import { Images, PartyPopper, Tag } from 'lucide-react';
import { PageHeader } from '../shared/PageHeader';
import type { GalleryCategory } from './api';
import { EventTypesPanel } from './EventTypesPanel';
import { GalleryPanel } from './GalleryPanel';
import { useEventTypes } from './hooks';
import { NewEventTypeModal } from './NewEventTypeModal';
import { NewOfferModal } from './NewOfferModal';
import { OffersPanel } from './OffersPanel';

type Dialog = null | 'offer' | 'eventType';

export function ContentPage() {
  // Held here rather than in the panels: a panel mounts each time its tab is
  // shown, which reads its list again, while the filter and what was typed in
  // a dialog last as long as the page.
  const [dialog, setDialog] = useState<Dialog>(null);
  const [filter, setFilter] = useState<GalleryCategory | undefined>(undefined);
  const [uploadCategory, setUploadCategory] = useState<GalleryCategory>('rooms');
  const eventTypes = useEventTypes();
  const close = () => setDialog(null);

  return (
    <Stack gap={20}>
      <PageHeader title="Content" subtitle="Offers, event types, and gallery images shown on the public site." />
      <Tabs defaultValue="offers" keepMounted={false}>
        <Tabs.List>
          <Tabs.Tab value="offers" leftSection={<Tag size={16} />}>
            Offers
          </Tabs.Tab>
          <Tabs.Tab value="eventTypes" leftSection={<PartyPopper size={16} />}>
            Event Types
          </Tabs.Tab>
          <Tabs.Tab value="gallery" leftSection={<Images size={16} />}>
            Gallery
          </Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="offers" pt="md">
          <OffersPanel onNew={() => setDialog('offer')} />
        </Tabs.Panel>
        <Tabs.Panel value="eventTypes" pt="md">
          <EventTypesPanel onNew={() => setDialog('eventType')} />
        </Tabs.Panel>
        <Tabs.Panel value="gallery" pt="md">
          <GalleryPanel {...{ filter, setFilter, uploadCategory, setUploadCategory }} />
        </Tabs.Panel>
      </Tabs>
      <NewOfferModal opened={dialog === 'offer'} onClose={close} />
      <NewEventTypeModal opened={dialog === 'eventType'} onClose={close} nextSortOrder={eventTypes.data?.length ?? 0} />
    </Stack>
  );
}
