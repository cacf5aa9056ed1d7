import { Button, Group, Modal, Select, Stack, TextInput } from '@mantine/core';
import { useForm } from '@mantine/form';
import { useRoomTypes } from '../roomTypes/hooks';
import { roomTypeOptions } from '../roomTypes/options';
import { requiredText } from '../shared/formRules';
import { notifyFailure, notifySuccess } from '../shared/notify';
import type { NewRoomInput } from './api';
import { useCreateRoom } from './hooks';

const EMPTY: NewRoomInput = { roomTypeId: '', roomNumber: '', floor: '' };

export interface NewRoomModalProps {
  opened: boolean;
  onClose: () => void;
}

/** Keeps what was typed when closed without creating; only a creation clears it. */
export function NewRoomModal({ opened, onClose }: NewRoomModalProps) {
  const roomTypes = useRoomTypes();
  const createRoom = useCreateRoom();
  const form = useForm<NewRoomInput>({
    initialValues: EMPTY,
    validate: { roomTypeId: requiredText, roomNumber: requiredText },
  });

  const submit = form.onSubmit((values) => {
    createRoom.mutate(values, {
      onSuccess: () => {
        notifySuccess('Room created.');
        form.setValues(EMPTY);
        form.resetDirty(EMPTY);
        onClose();
      },
      onError: (error) => notifyFailure(error),
    });
  });

  return (
    <Modal opened={opened} onClose={onClose} title="New Room">
      <form onSubmit={submit} noValidate>
        <Stack>
          <Select
            label="Room Type"
            withAsterisk
            data={roomTypeOptions(roomTypes.data)}
            {...form.getInputProps('roomTypeId')}
            onChange={(value) => form.setFieldValue('roomTypeId', value ?? '')}
          />
          <TextInput label="Room Number" placeholder="101" withAsterisk {...form.getInputProps('roomNumber')} />
          <TextInput label="Floor" placeholder="1" {...form.getInputProps('floor')} />
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" loading={createRoom.isPending}>
              Create Room
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
