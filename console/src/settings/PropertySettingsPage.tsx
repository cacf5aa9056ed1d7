import { useEffect } from 'react';
import { Button, Center, Loader, Stack, TextInput } from '@mantine/core';
import { useForm } from '@mantine/form';
import { useAuthStore } from '../auth/useAuthStore';
import { FormCard } from '../shared/cards';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { PageHeader } from '../shared/PageHeader';
import { formValues, type PropertySettingsInput } from './api';
import { C2bSetupCard } from './C2bSetupCard';
import { usePropertySettings, useUpdatePropertySettings } from './hooks';

const EMPTY: PropertySettingsInput = {
  contactEmail: '',
  contactPhone: '',
  address: '',
  checkInTime: '',
  checkOutTime: '',
};

/** Admins and the superadmin edit the settings; anyone else sees them read-only. */
export const canEditSettings = (role: string | null) => role === 'admin' || role === 'superadmin';

export function PropertySettingsPage() {
  const role = useAuthStore((state) => state.role);
  const canEdit = canEditSettings(role);
  const settings = usePropertySettings();
  const update = useUpdatePropertySettings();
  const form = useForm<PropertySettingsInput>({ initialValues: EMPTY });
  const { setValues, resetDirty } = form;

  // Every arrival of data refills the form, replacing what was typed and not saved.
  useEffect(() => {
    if (!settings.data) return;
    const values = formValues(settings.data);
    setValues(values);
    resetDirty(values);
  }, [settings.data, setValues, resetDirty]);

  if (!settings.data) {
    return (
      <Center py="xl">
        <Loader aria-label="Loading settings" />
      </Center>
    );
  }

  const submit = form.onSubmit((values) => {
    if (!canEdit) return;
    update.mutate(values, {
      onSuccess: () => notifySuccess('Settings saved.'),
      onError: (error) => notifyFailure(error),
    });
  });

  return (
    <Stack gap={20}>
      <PageHeader
        title={`Property Settings - ${settings.data.name}`}
        subtitle={canEdit ? 'Contact details and check-in/out times.' : 'View-only - ask an admin to make changes.'}
      />
      <FormCard className="max-w-[420px]">
        <form onSubmit={submit} noValidate>
          <Stack>
            <TextInput label="Contact email" disabled={!canEdit} {...form.getInputProps('contactEmail')} />
            <TextInput label="Contact phone" disabled={!canEdit} {...form.getInputProps('contactPhone')} />
            <TextInput label="Address" disabled={!canEdit} {...form.getInputProps('address')} />
            <TextInput label="Check-in time (HH:mm)" disabled={!canEdit} {...form.getInputProps('checkInTime')} />
            <TextInput label="Check-out time (HH:mm)" disabled={!canEdit} {...form.getInputProps('checkOutTime')} />
            {canEdit ? (
              <div>
                <Button type="submit" color="primary" loading={update.isPending}>
                  Save
                </Button>
              </div>
            ) : null}
          </Stack>
        </form>
      </FormCard>
      {role === 'superadmin' ? <C2bSetupCard /> : null}
    </Stack>
  );
}
