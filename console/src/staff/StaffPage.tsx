import { Stack, Tabs, Text } from '@mantine/core';
import { Mail } from 'lucide-react';
import { useAuthStore } from '../auth/useAuthStore';
import { PageHeader } from '../shared/PageHeader';
import { PendingApplicantsPanel } from './PendingApplicantsPanel';
import { StaffAccountsPanel } from './StaffAccountsPanel';

/** Only a superadmin gets the page; anyone else gets one line and no request is sent. */
export function StaffPage() {
  const role = useAuthStore((state) => state.role);
  if (role !== 'superadmin') return <Text c="dimmed">Only superadmin accounts can manage staff.</Text>;
  return (
    <Stack gap={20}>
      <PageHeader
        eyebrow="Access"
        title="Staff accounts"
        subtitle="Manage who has access, and review new applicants."
      />
      <Tabs variant="outline" radius="sm" defaultValue="accounts">
        <Tabs.List>
          <Tabs.Tab value="accounts">Active accounts</Tabs.Tab>
          <Tabs.Tab value="applicants" leftSection={<Mail size={14} />}>
            Pending applicants
          </Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="accounts" pt="md">
          <StaffAccountsPanel />
        </Tabs.Panel>
        <Tabs.Panel value="applicants" pt="md">
          <PendingApplicantsPanel />
        </Tabs.Panel>
      </Tabs>
    </Stack>
  );
}
