import { Button, Group, Modal, Stack, TextInput } from '@mantine/core';
import { useForm } from '@mantine/form';
import { RoomTypeSelect } from '../roomTypes/RoomTypeSelect';
import { createAndClose } from '../shared/createAndClose';
import { requiredText } from '../shared/formRules';
import type { NewRoomInput } from './api';
import { useCreateRoom } from './hooks';

const EMPTY: NewRoomInput = { roomTypeId: '', roomNumber: '', floor: '' };

export interface NewRoomModalProps {
  opened: boolean;
  onClose: () => void;
}

/** Keeps what was typed when closed without creating; only a creation clears it. */
export function NewRoomModal({ opened, onClose }: NewRoomModalProps) {
  const createRoom = useCreateRoom();
  const form = useForm<NewRoomInput>({
    initialValues: EMPTY,
    validate: { roomTypeId: requiredText, roomNumber: requiredText },
  });

  const submit = form.onSubmit((values) =>
    createAndClose(createRoom, values, { success: 'Room created.', reset: { form, values: EMPTY }, onClose }),
  );

  return (
    <Modal opened={opened} onClose={onClose} title="New Room">
      <form onSubmit={submit} noValidate>
        <Stack>
          <RoomTypeSelect
            label="Room Type"
            withAsterisk
            {...form.getInputProps('roomTypeId')}
            value={form.values.roomTypeId}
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
