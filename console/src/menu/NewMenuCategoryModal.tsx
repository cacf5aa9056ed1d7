import { Button, Group, Modal, Stack, TextInput } from '@mantine/core';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { useCreateMenuCategory } from './hooks';

export interface NewMenuCategoryModalProps {
  opened: boolean;
  onClose: () => void;
  /** Held by the page, so closing keeps it for the next opening. */
  name: string;
  onNameChange: (name: string) => void;
  nextSortOrder: number;
}

/** Not a form: Enter does not submit, and "Create" ignores a blank name. */
export function NewMenuCategoryModal({
  opened,
  onClose,
  name,
  onNameChange,
  nextSortOrder,
}: NewMenuCategoryModalProps) {
  const createCategory = useCreateMenuCategory();
  const create = () => {
    if (name.trim() === '') return;
    // Sent as typed, spaces and all.
    createCategory.mutate(
      { name, sortOrder: nextSortOrder },
      {
        onSuccess: () => {
          notifySuccess('Category added.');
          onNameChange('');
          onClose();
        },
        onError: (error) => notifyFailure(error),
      },
    );
  };

  return (
    <Modal opened={opened} onClose={onClose} title="New Menu Category">
      <Stack>
        <TextInput
          label="Category name"
          placeholder="Mains"
          value={name}
          onChange={(event) => onNameChange(event.currentTarget.value)}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            Cancel
          </Button>
          <Button color="primary" loading={createCategory.isPending} onClick={create}>
            Create
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
