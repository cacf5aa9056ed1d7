import { useState, type MouseEvent } from 'react';
import { ActionIcon, Button, Group, Paper, Select, Stack, Text } from '@mantine/core';
import { Trash2, UserCheck } from 'lucide-react';
import { PROPERTIES } from '../auth/properties';
import { askOnce } from '../shared/askOnce';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { ASSIGNABLE_ROLES, isAssignableRole, type AssignableRole, type PendingApplicant } from './api';
import { useDiscardApplicant, useInviteApplicant, usePendingApplicants } from './hooks';

/** What has been chosen for one applicant; each part absent until chosen. */
export interface ApplicantChoice {
  role?: AssignableRole;
  propertyId?: string;
}

export function PendingApplicantsPanel() {
  const applicants = usePendingApplicants();
  const invite = useInviteApplicant();
  const discard = useDiscardApplicant();
  // Lives as long as the page: leaving it forgets every choice.
  const [choices, setChoices] = useState<Record<string, ApplicantChoice>>({});

  const choose = (id: string, part: ApplicantChoice) =>
    setChoices((now) => ({ ...now, [id]: { ...now[id], ...part } }));

  const sendInvite = (applicant: PendingApplicant) => {
    const choice = choices[applicant.id] ?? {};
    if (!choice.propertyId) {
      notifyFailure('Pick a property before inviting.');
      return;
    }
    invite.mutate(
      { id: applicant.id, propertyId: choice.propertyId, role: choice.role ?? 'admin' },
      { onSuccess: () => notifySuccess('Invite sent.'), onError: (error) => notifyFailure(error) },
    );
  };

  const drop = (press: MouseEvent, applicant: PendingApplicant) => {
    if (!askOnce(press, discard, 'Discard this application?')) return;
    discard.mutate(applicant.id, { onError: (error) => notifyFailure(error) });
  };

  if (applicants.isLoading) return <Text c="dimmed">Loading...</Text>;
  const list = applicants.data ?? [];
  if (list.length === 0) {
    return (
      <Paper withBorder radius={8} p={32}>
        <Text size="sm" c="dimmed" ta="center">
          No pending applicants right now.
        </Text>
      </Paper>
    );
  }
  return (
    <Stack gap={12}>
      {list.map((applicant) => {
        const choice = choices[applicant.id] ?? {};
        const name = `${applicant.firstName} ${applicant.lastName}`;
        return (
          <Paper
            key={applicant.id}
            withBorder
            radius={8}
            p={16}
            style={{ borderLeft: '3px solid #C9A227' }}
            aria-label={name}
            role="group"
          >
            <Text fw={600}>{name}</Text>
            <Text size="sm" c="dimmed">
              {applicant.phone ? `${applicant.email} · ${applicant.phone}` : applicant.email}
            </Text>
            <Group mt="sm" align="flex-end" wrap="wrap">
              <Select
                label="Role"
                w={130}
                data={[...ASSIGNABLE_ROLES]}
                value={choice.role ?? 'admin'}
                allowDeselect={false}
                onChange={(value) => {
                  if (isAssignableRole(value)) choose(applicant.id, { role: value });
                }}
              />
              <Select
                label="Property"
                w={200}
                placeholder="Assign property"
                data={[...PROPERTIES]}
                value={choice.propertyId ?? null}
                allowDeselect={false}
                onChange={(value) => {
                  if (value) choose(applicant.id, { propertyId: value });
                }}
              />
              <Button
                size="xs"
                color="green"
                leftSection={<UserCheck size={14} />}
                loading={invite.isPending}
                onClick={() => sendInvite(applicant)}
              >
                Invite
              </Button>
              <ActionIcon
                variant="light"
                color="red"
                size="lg"
                aria-label={`Discard ${name}`}
                loading={discard.isPending && discard.variables === applicant.id}
                onClick={(press) => drop(press, applicant)}
              >
                <Trash2 size={16} />
              </ActionIcon>
            </Group>
          </Paper>
        );
      })}
    </Stack>
  );
}
