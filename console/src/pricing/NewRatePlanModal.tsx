import { Button, Group, Modal, NumberInput, Select, Stack, TextInput } from '@mantine/core';
import { DateInput } from '@mantine/dates';
import { useForm } from '@mantine/form';
import { useRoomTypes } from '../roomTypes/hooks';
import { roomTypeOptions } from '../roomTypes/options';
import { numberWithin, requiredText } from '../shared/formRules';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { isCalendarDay, parseCalendarDay } from './dates';
import { useCancellationPolicies, useCreateRatePlan } from './hooks';

interface RatePlanValues {
  roomTypeId: string;
  name: string;
  priceOverride: number | string;
  cancellationPolicyId: string | null;
  validFrom: string | null;
  validTo: string | null;
}

const INITIAL: RatePlanValues = {
  roomTypeId: '',
  name: '',
  priceOverride: 0,
  cancellationPolicyId: null,
  validFrom: null,
  validTo: null,
};

export interface NewRatePlanModalProps {
  opened: boolean;
  onClose: () => void;
}

export function NewRatePlanModal({ opened, onClose }: NewRatePlanModalProps) {
  const roomTypes = useRoomTypes();
  const policies = useCancellationPolicies();
  const createPlan = useCreateRatePlan();
  const form = useForm<RatePlanValues>({
    initialValues: INITIAL,
    validate: { roomTypeId: requiredText, name: requiredText, priceOverride: numberWithin(0) },
  });

  const submit = form.onSubmit((values) => {
    const { validFrom, validTo } = values;
    if (!isCalendarDay(validFrom) || !isCalendarDay(validTo)) {
      notifyFailure('Please select valid dates');
      return;
    }
    // The two days go out as picked; the service judges the span.
    createPlan.mutate(
      {
        roomTypeId: values.roomTypeId,
        name: values.name,
        priceOverride: Number(values.priceOverride),
        cancellationPolicyId: values.cancellationPolicyId || null,
        validFrom,
        validTo,
      },
      {
        onSuccess: () => {
          notifySuccess('Rate plan created.');
          form.setValues(INITIAL);
          form.resetDirty(INITIAL);
          onClose();
        },
        onError: (error) => notifyFailure(error, {}, 'Failed to create rate plan'),
      },
    );
  });

  return (
    <Modal opened={opened} onClose={onClose} title="New Rate Plan" size="md">
      <form onSubmit={submit} noValidate>
        <Stack>
          <Select
            label="Room Type"
            withAsterisk
            data={roomTypeOptions(roomTypes.data)}
            {...form.getInputProps('roomTypeId')}
            onChange={(value) => form.setFieldValue('roomTypeId', value ?? '')}
          />
          <TextInput label="Name" placeholder="August Discount" withAsterisk {...form.getInputProps('name')} />
          <NumberInput
            label="Price override"
            withAsterisk
            min={0}
            decimalScale={2}
            allowNegative={false}
            {...form.getInputProps('priceOverride')}
          />
          <Select
            label="Cancellation policy (optional)"
            placeholder="Fall back to property default"
            clearable
            data={(policies.data ?? []).map((policy) => ({ value: policy.id, label: policy.name }))}
            {...form.getInputProps('cancellationPolicyId')}
          />
          <Group grow align="flex-start">
            <DateInput
              label="Valid from"
              withAsterisk
              valueFormat="YYYY-MM-DD"
              dateParser={parseCalendarDay}
              {...form.getInputProps('validFrom')}
            />
            <DateInput
              label="Valid to"
              withAsterisk
              valueFormat="YYYY-MM-DD"
              dateParser={parseCalendarDay}
              {...form.getInputProps('validTo')}
            />
          </Group>
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={createPlan.isPending}>
              Create Rate Plan
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
