import { useState } from 'react';
import { Stack, Tabs } from '@mantine/core';
import { Percent, Tag } from 'lucide-react';
import { useRoomTypes } from '../roomTypes/hooks';
import { PageHeader } from '../shared/PageHeader';
import { useCancellationPolicies, useRatePlans } from './hooks';
import { NewCancellationPolicyModal } from './NewCancellationPolicyModal';
import { NewRatePlanModal } from './NewRatePlanModal';
import { PoliciesTab } from './PoliciesTab';
import { RatePlansTab } from './RatePlansTab';

type Dialog = null | 'ratePlan' | 'policy';

export function PricingPage() {
  const [dialog, setDialog] = useState<Dialog>(null);
  // Every list loads as soon as the page shows, whichever tab is open.
  useRatePlans();
  useRoomTypes();
  useCancellationPolicies();

  return (
    <Stack gap={20}>
      <PageHeader
        eyebrow="Rates & policies"
        title="Pricing"
        subtitle="Rate plans and cancellation policies for this property."
      />
      <Tabs variant="outline" defaultValue="ratePlans">
        <Tabs.List>
          <Tabs.Tab value="ratePlans" leftSection={<Tag size={16} />}>
            Rate plans
          </Tabs.Tab>
          <Tabs.Tab value="policies" leftSection={<Percent size={16} />}>
            Cancellation policies
          </Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="ratePlans" pt="md">
          <RatePlansTab onNew={() => setDialog('ratePlan')} />
        </Tabs.Panel>
        <Tabs.Panel value="policies" pt="md">
          <PoliciesTab onNew={() => setDialog('policy')} />
        </Tabs.Panel>
      </Tabs>
      <NewRatePlanModal opened={dialog === 'ratePlan'} onClose={() => setDialog(null)} />
      <NewCancellationPolicyModal opened={dialog === 'policy'} onClose={() => setDialog(null)} />
    </Stack>
  );
}
