import { ActionIcon, Button, Group, Modal, NumberInput, Select, Stack, Text, TextInput } from '@mantine/core';
import { useForm } from '@mantine/form';
import { Plus, Trash2 } from 'lucide-react';
import { numberWithin, requiredText } from '../shared/formRules';
import { CheckField } from '../shared/CheckField';
import { createAndClose } from '../shared/createAndClose';
import type { RefundTierCutoff } from './api';
import { useCreateCancellationPolicy } from './hooks';
import { REFUND_TIER_CUTOFFS, tierRow, toRefundTier, type TierRow } from './tiers';

interface PolicyValues {
  name: string;
  depositPct: number | string;
  isDefault: boolean;
  tiers: TierRow[];
}

const initialValues = (): PolicyValues => ({
  name: '',
  depositPct: 30,
  isDefault: false,
  tiers: [tierRow('days_before', 15, 100), tierRow('hours_before', 48, 0)],
});

export interface NewCancellationPolicyModalProps {
  opened: boolean;
  onClose: () => void;
}

export function NewCancellationPolicyModal({ opened, onClose }: NewCancellationPolicyModalProps) {
  const createPolicy = useCreateCancellationPolicy();
  const form = useForm<PolicyValues>({
    initialValues: initialValues(),
    validate: {
      name: requiredText,
      depositPct: numberWithin(0, 100),
      tiers: { value: numberWithin(0), refund_pct: numberWithin(0, 100) },
    },
  });

  const submit = form.onSubmit((values) => {
    const policy = {
      name: values.name,
      depositPct: Number(values.depositPct),
      isDefault: values.isDefault,
      tiers: values.tiers.map(toRefundTier),
    };
    createAndClose(createPolicy, policy, {
      success: 'Cancellation policy created.',
      reset: { form, values: initialValues() },
      onClose,
    });
  });

  return (
    <Modal opened={opened} onClose={onClose} title="New Cancellation Policy" size="md">
      <form onSubmit={submit} noValidate>
        <Stack>
          <TextInput label="Name" placeholder="Standard" withAsterisk {...form.getInputProps('name')} />
          <NumberInput
            label="Deposit %"
            withAsterisk
            min={0}
            max={100}
            allowNegative={false}
            {...form.getInputProps('depositPct')}
          />
          <Text size="sm" fw={600}>
            Refund tiers
          </Text>
          {form.values.tiers.map((row, index) => {
            // Only the first line carries the field labels; the others are named for assistive tools.
            const first = index === 0;
            return (
              <Group key={row.key} align="flex-end" gap="xs" wrap="nowrap">
                <Select
                  w={140}
                  label={first ? 'Cutoff type' : undefined}
                  aria-label={first ? undefined : 'Cutoff type'}
                  data={[...REFUND_TIER_CUTOFFS]}
                  allowDeselect={false}
                  value={row.type}
                  onChange={(value) => value && form.setFieldValue(`tiers.${index}.type`, value as RefundTierCutoff)}
                />
                <NumberInput
                  w={100}
                  label={first ? 'Cutoff value' : undefined}
                  aria-label={first ? undefined : 'Cutoff value'}
                  min={0}
                  allowNegative={false}
                  {...form.getInputProps(`tiers.${index}.value`)}
                />
                <NumberInput
                  w={100}
                  label={first ? 'Refund %' : undefined}
                  aria-label={first ? undefined : 'Refund %'}
                  min={0}
                  max={100}
                  allowNegative={false}
                  {...form.getInputProps(`tiers.${index}.refund_pct`)}
                />
                <ActionIcon
                  color="red"
                  variant="light"
                  aria-label="Remove tier"
                  title="Remove tier"
                  onClick={() => form.removeListItem('tiers', index)}
                >
                  <Trash2 size={16} />
                </ActionIcon>
              </Group>
            );
          })}
          <Group>
            <Button
              variant="light"
              size="xs"
              leftSection={<Plus size={14} />}
              onClick={() => form.insertListItem('tiers', tierRow('days_before', 1, 0))}
            >
              Add Tier
            </Button>
          </Group>
          <CheckField label="Set as default policy" {...form.getInputProps('isDefault', { type: 'checkbox' })} />
          <Group justify="flex-end">
            <Button variant="default" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" color="primary" loading={createPolicy.isPending}>
              Create Policy
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}
