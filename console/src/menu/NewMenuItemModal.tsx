import { Button, Group, Modal, NumberInput, Stack, TextInput, Textarea } from '@mantine/core';
import { useForm } from '@mantine/form';
import { createAndClose } from '../shared/createAndClose';
import { useCreateMenuItem } from './hooks';

interface ItemValues {
  name: string;
  description: string;
  price: number | string;
}

const INITIAL: ItemValues = { name: '', description: '', price: 0 };

export interface NewMenuItemModalProps {
  opened: boolean;
  onClose: () => void;
  /** Empty while no category is chosen: submitting then does nothing. */
  categoryId: string;
  nextSortOrder: number;
}

/** The form lives as long as the page, so closing keeps what was typed. */
export function NewMenuItemModal({ opened, onClose, categoryId, nextSortOrder }: NewMenuItemModalProps) {
  const createItem = useCreateMenuItem();
  const form = useForm<ItemValues>({ initialValues: INITIAL });

  const submit = form.onSubmit((values) => {
    if (categoryId === '') return;
    createAndClose(
      createItem,
      { categoryId, input: { ...values, sortOrder: nextSortOrder } },
      { success: 'Menu item added.', reset: { form, values: INITIAL }, onClose },
    );
  });

  return (
    <Modal opened={opened} onClose={onClose} title="New Menu Item">
      <form onSubmit={submit}>
        <Stack>
          <TextInput label="Name" placeholder="Nyama Choma Platter" required {...form.getInputProps('name')} />
          <Textarea label="Description" {...form.getInputProps('description')} />
          <NumberInput
            label="Price (KSh)"
            required
            min={0}
            clampBehavior="blur"
            decimalScale={2}
            {...form.getInputProps('price')}
          />
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={createItem.isPending}>
              Add Item
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
