import { useEffect } from 'react';
import { Button, Group, Modal, NumberInput, Select, SimpleGrid, Stack, Textarea, TextInput } from '@mantine/core';
import { useForm } from '@mantine/form';
import { numberWithin, requiredText } from '../shared/formRules';
import { createAndClose } from '../shared/createAndClose';
import { TagsField } from '../shared/TagsField';
import type { BedType, RoomType, RoomTypeInput } from './api';
import { BED_TYPES } from './bedTypes';
import { useCreateRoomType, useUpdateRoomType } from './hooks';

interface EditorValues {
  slug: string;
  name: string;
  description: string;
  bedType: BedType;
  bedConfiguration: string;
  maxAdults: number | string;
  maxChildren: number | string;
  totalUnits: number | string;
  basePrice: number | string;
  tagline: string;
  amenities: string[];
}

const INITIAL: EditorValues = {
  slug: '',
  name: '',
  description: '',
  bedType: 'double',
  bedConfiguration: '',
  maxAdults: 2,
  maxChildren: 0,
  totalUnits: 1,
  basePrice: 0,
  tagline: '',
  amenities: [],
};

function valuesOf(type: RoomType | null): EditorValues {
  if (!type) return INITIAL;
  return {
    slug: type.slug,
    name: type.name,
    description: type.description ?? '',
    bedType: type.bedType ?? 'double',
    bedConfiguration: type.bedConfiguration ?? '',
    maxAdults: type.maxAdults,
    maxChildren: type.maxChildren,
    totalUnits: type.totalUnits,
    basePrice: type.basePrice,
    tagline: type.attributes?.tagline ?? '',
    amenities: type.attributes?.amenities ?? [],
  };
}

function bodyOf(values: EditorValues): RoomTypeInput {
  return {
    slug: values.slug,
    name: values.name,
    description: values.description,
    bedType: values.bedType,
    bedConfiguration: values.bedConfiguration,
    maxAdults: Number(values.maxAdults),
    maxChildren: Number(values.maxChildren),
    totalUnits: Number(values.totalUnits),
    basePrice: Number(values.basePrice),
    attributes: { tagline: values.tagline, amenities: values.amenities },
  };
}

export interface RoomTypeFormModalProps {
  opened: boolean;
  onClose: () => void;
  /** The type to edit, or null for a new one. */
  roomType: RoomType | null;
}

/** Unlike the create dialogs, the editor sets its values afresh at every opening. */
export function RoomTypeFormModal({ opened, onClose, roomType }: RoomTypeFormModalProps) {
  const create = useCreateRoomType();
  const update = useUpdateRoomType();
  const form = useForm<EditorValues>({
    initialValues: INITIAL,
    validate: {
      slug: requiredText,
      name: requiredText,
      maxAdults: numberWithin(1),
      maxChildren: numberWithin(0),
      totalUnits: numberWithin(1),
      basePrice: numberWithin(0),
    },
  });

  // Only an opening or another type sets the values; typing never does.
  const { setValues, resetDirty, clearErrors } = form;
  useEffect(() => {
    if (!opened) return;
    const values = valuesOf(roomType);
    setValues(values);
    resetDirty(values);
    clearErrors();
    // The form's setters change identity with its inline rules at every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [opened, roomType]);

  const submit = form.onSubmit((values) => {
    const body = bodyOf(values);
    // No reset here: the values are set afresh at the next opening.
    if (roomType) createAndClose(update, { id: roomType.id, input: body }, { success: 'Room type updated.', onClose });
    else createAndClose(create, body, { success: 'Room type created.', onClose });
  });

  return (
    <Modal opened={opened} onClose={onClose} title={roomType ? 'Edit Room Type' : 'New Room Type'} size="md">
      <form onSubmit={submit} noValidate>
        <Stack>
          <SimpleGrid cols={2}>
            <TextInput label="Slug" placeholder="deluxe-room" withAsterisk {...form.getInputProps('slug')} />
            <TextInput label="Name" placeholder="Deluxe Room" withAsterisk {...form.getInputProps('name')} />
          </SimpleGrid>
          <TextInput
            label="Tagline"
            placeholder="A quiet room that opens straight onto the flower beds."
            description="Short one-liner shown on the room card and detail page"
            {...form.getInputProps('tagline')}
          />
          <Textarea label="Description" autosize minRows={3} {...form.getInputProps('description')} />
          <TagsField
            label="Amenities"
            placeholder="Type an amenity and press Enter"
            description="e.g. Garden View, Free Wi-Fi, Breakfast Included"
            {...form.getInputProps('amenities')}
          />
          <SimpleGrid cols={3}>
            <Select label="Bed type" data={[...BED_TYPES]} allowDeselect={false} {...form.getInputProps('bedType')} />
            <NumberInput
              label="Max adults"
              min={1}
              allowDecimal={false}
              allowNegative={false}
              {...form.getInputProps('maxAdults')}
            />
            <NumberInput
              label="Max children"
              min={0}
              allowDecimal={false}
              allowNegative={false}
              {...form.getInputProps('maxChildren')}
            />
          </SimpleGrid>
          <TextInput
            label="Bed configuration (optional override)"
            placeholder="e.g. 1 Queen + 1 Single"
            description="Leave blank to just show the bed type above"
            {...form.getInputProps('bedConfiguration')}
          />
          <SimpleGrid cols={2}>
            <NumberInput
              label="Total units"
              min={1}
              allowDecimal={false}
              allowNegative={false}
              {...form.getInputProps('totalUnits')}
            />
            <NumberInput
              label="Base price"
              min={0}
              decimalScale={2}
              allowNegative={false}
              {...form.getInputProps('basePrice')}
            />
          </SimpleGrid>
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={create.isPending || update.isPending}>
              {roomType ? 'Save Changes' : 'Create Room Type'}
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
