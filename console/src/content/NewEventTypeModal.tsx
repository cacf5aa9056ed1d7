import { useRef } from 'react';
import { Button, FileButton, Group, Image, Modal, Stack, Text, TextInput, Textarea } from '@mantine/core';
import { useForm } from '@mantine/form';
import { Upload } from 'lucide-react';
import { createAndClose } from '../shared/createAndClose';
import { notifyFailure } from '../shared/notify';
import type { NewEventTypeInput } from './api';
import { useCreateEventType, useUploadEventTypeImage } from './hooks';

type EventTypeValues = Omit<NewEventTypeInput, 'sortOrder'>;

const INITIAL: EventTypeValues = { title: '', description: '', capacity: '', slug: '', icon: '', imageUrl: '' };

export interface NewEventTypeModalProps {
  opened: boolean;
  onClose: () => void;
  nextSortOrder: number;
}

/** The form (with its uploaded cover) outlives the dialog, as the offer dialog's does. */
export function NewEventTypeModal({ opened, onClose, nextSortOrder }: NewEventTypeModalProps) {
  const createEventType = useCreateEventType();
  const upload = useUploadEventTypeImage();
  const resetPicker = useRef<() => void>(null);
  const form = useForm<EventTypeValues>({ initialValues: INITIAL });

  // The cover goes up at once, apart from the creation; a failure leaves the form as it was.
  const pick = (file: File | null) => {
    if (!file) return;
    upload.mutate(file, {
      onSuccess: ({ url }) => form.setFieldValue('imageUrl', url),
      onError: (error) => notifyFailure(error),
    });
    resetPicker.current?.();
  };

  // Sent as typed; a blank slug is made by the service. Not while a cover is
  // on its way: it would land in the next, emptied form instead of this one.
  const submit = form.onSubmit((values) => {
    if (upload.isPending) return;
    createAndClose(
      createEventType,
      { ...values, sortOrder: nextSortOrder },
      { success: 'Event type created.', reset: { form, values: INITIAL }, onClose },
    );
  });
  const imageUrl = form.values.imageUrl;

  return (
    <Modal opened={opened} onClose={onClose} title="New Event Type">
      <form onSubmit={submit}>
        <Stack>
          <TextInput label="Title" placeholder="Corporate Board Meetings" required {...form.getInputProps('title')} />
          <Textarea label="Description" {...form.getInputProps('description')} />
          <TextInput label="Capacity" placeholder="Up to 300 guests" {...form.getInputProps('capacity')} />
          <TextInput
            label="URL slug (optional)"
            placeholder="auto-generated from title if left blank"
            {...form.getInputProps('slug')}
          />
          <TextInput label="Icon keyword (optional)" placeholder="briefcase" {...form.getInputProps('icon')} />
          <Stack gap="xs">
            <Text size="sm" fw={500}>
              Cover image
            </Text>
            {imageUrl ? <Image src={imageUrl} h={120} w="100%" fit="cover" radius="md" alt="Cover image" /> : null}
            <FileButton resetRef={resetPicker} onChange={pick} accept="image/jpeg,image/png,image/webp">
              {(props) => (
                <Button
                  {...props}
                  size="xs"
                  variant="light"
                  leftSection={<Upload size={14} />}
                  loading={upload.isPending}
                  disabled={createEventType.isPending}
                  className="self-start"
                >
                  {imageUrl ? 'Replace Image' : 'Upload Image'}
                </Button>
              )}
            </FileButton>
          </Stack>
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={createEventType.isPending || upload.isPending}>
              Create
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
