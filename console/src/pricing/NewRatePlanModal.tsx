import { Button, Group, Modal, NumberInput, Select, Stack, TextInput } from '@mantine/core';
import { DateInput } from '@mantine/dates';
import { useForm } from '@mantine/form';
import { RoomTypeSelect } from '../roomTypes/RoomTypeSelect';
import { isCalendarDay, parseCalendarDay } from '../shared/calendarDay';
import { createAndClose } from '../shared/createAndClose';
import { numberWithin, requiredText } from '../shared/formRules';
import { notifyFailure } from '../shared/notify';
import { useKnownChoice } from '../shared/useKnownChoice';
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

const requiredDate = (value: string | null) => (value ? null : 'Required');

export function NewRatePlanModal({ opened, onClose }: NewRatePlanModalProps) {
  const policies = useCancellationPolicies();
  const createPlan = useCreateRatePlan();
  const form = useForm<RatePlanValues>({
    initialValues: INITIAL,
    validate: {
      roomTypeId: requiredText,
      name: requiredText,
      priceOverride: numberWithin(0),
      validFrom: requiredDate,
      validTo: requiredDate,
    },
  });
  // A policy left from another property is neither shown nor sent.
  const policyId = useKnownChoice(
    form.values.cancellationPolicyId,
    policies.data?.map((policy) => policy.id),
    () => form.setFieldValue('cancellationPolicyId', null),
  );

  const submit = form.onSubmit(
    (values) => {
      const { validFrom, validTo } = values;
      if (!isCalendarDay(validFrom) || !isCalendarDay(validTo)) {
        notifyFailure('Please select valid dates');
        return;
      }
      // The two days go out as picked; the service judges the span.
      const plan = {
        roomTypeId: values.roomTypeId,
        name: values.name,
        priceOverride: Number(values.priceOverride),
        cancellationPolicyId: policyId,
        validFrom,
        validTo,
      };
      createAndClose(createPlan, plan, {
        success: 'Rate plan created.',
        failureFallback: 'Failed to create rate plan',
        reset: { form, values: INITIAL },
        onClose,
      });
    },
    // Empty dates are marked like every required field and reported as well.
    (_errors, { validFrom, validTo }) => {
      if (!isCalendarDay(validFrom) || !isCalendarDay(validTo)) notifyFailure('Please select valid dates');
    },
  );

  return (
    <Modal opened={opened} onClose={onClose} title="New Rate Plan" size="md">
      <form onSubmit={submit} noValidate>
        <Stack>
          <RoomTypeSelect
            label="Room Type"
            withAsterisk
            {...form.getInputProps('roomTypeId')}
            value={form.values.roomTypeId}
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
            value={policyId}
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
