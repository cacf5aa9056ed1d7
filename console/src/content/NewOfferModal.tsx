import { Button, Group, Modal, NumberInput, Select, Stack, TextInput, Textarea } from '@mantine/core';
import { useForm } from '@mantine/form';
import { createAndClose } from '../shared/createAndClose';
import { DISCOUNT_TYPES, type NewOfferInput } from './api';
import { useCreateOffer } from './hooks';

const INITIAL: NewOfferInput = {
  title: '',
  description: '',
  discountType: 'percentage',
  discountValue: 10,
  code: '',
};

export interface NewOfferModalProps {
  opened: boolean;
  onClose: () => void;
}

/** The form outlives the dialog: closing keeps what was typed for the next opening. */
export function NewOfferModal({ opened, onClose }: NewOfferModalProps) {
  const createOffer = useCreateOffer();
  const form = useForm<NewOfferInput>({ initialValues: INITIAL });

  // The five values go out as they stand: nothing trimmed, the code's case kept.
  const submit = form.onSubmit((values) =>
    createAndClose(createOffer, values, { success: 'Offer created.', reset: { form, values: INITIAL }, onClose }),
  );

  return (
    <Modal opened={opened} onClose={onClose} title="New Offer">
      <form onSubmit={submit}>
        <Stack>
          <TextInput label="Title" placeholder="Midweek Escape" required {...form.getInputProps('title')} />
          <Textarea label="Description" {...form.getInputProps('description')} />
          <Group grow align="flex-start">
            <Select label="Discount type" data={DISCOUNT_TYPES} {...form.getInputProps('discountType')} />
            <NumberInput label="Discount value" min={0} clampBehavior="blur" {...form.getInputProps('discountValue')} />
          </Group>
          <TextInput
            label="Promo code (optional)"
            placeholder="MIDWEEK20"
            description="Leave blank for a marketing-only offer with no redeemable discount"
            {...form.getInputProps('code')}
          />
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={createOffer.isPending}>
              Create Offer
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
