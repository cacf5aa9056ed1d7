import { Button, Group, Modal, Select, Stack, TextInput } from '@mantine/core';
import { useForm } from '@mantine/form';
import { PROPERTIES } from '../auth/properties';
import { createAndClose } from '../shared/createAndClose';
import { requiredText } from '../shared/formRules';
import { ASSIGNABLE_ROLES, isAssignableRole, type NewStaffAccountInput } from './api';
import { useCreateStaff } from './hooks';

const EMPTY: NewStaffAccountInput = { email: '', firstName: '', lastName: '', role: 'staff', propertyId: '' };

export interface NewStaffAccountModalProps {
  opened: boolean;
  onClose: () => void;
}

/** Keeps what was typed when closed without creating; only a creation clears it. */
export function NewStaffAccountModal({ opened, onClose }: NewStaffAccountModalProps) {
  const createStaff = useCreateStaff();
  const form = useForm<NewStaffAccountInput>({
    initialValues: EMPTY,
    validate: { email: requiredText, firstName: requiredText, lastName: requiredText, propertyId: requiredText },
  });

  const submit = form.onSubmit((values) =>
    createAndClose(createStaff, values, {
      success: 'Account created - an invite email has been sent.',
      reset: { form, values: EMPTY },
      onClose,
    }),
  );

  return (
    <Modal opened={opened} onClose={onClose} title="New Staff/Admin Account">
      <form onSubmit={submit} noValidate>
        <Stack>
          <TextInput label="Email" withAsterisk {...form.getInputProps('email')} />
          <Group grow>
            <TextInput label="First name" withAsterisk {...form.getInputProps('firstName')} />
            <TextInput label="Last name" withAsterisk {...form.getInputProps('lastName')} />
          </Group>
          <Select
            label="Role"
            data={[...ASSIGNABLE_ROLES]}
            allowDeselect={false}
            value={form.values.role}
            onChange={(value) => {
              if (isAssignableRole(value)) form.setFieldValue('role', value);
            }}
          />
          <Select
            label="Property"
            withAsterisk
            data={[...PROPERTIES]}
            {...form.getInputProps('propertyId')}
            value={form.values.propertyId || null}
            onChange={(value) => form.setFieldValue('propertyId', value ?? '')}
          />
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={createStaff.isPending}>
              Create
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
