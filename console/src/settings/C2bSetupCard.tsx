import { useState } from 'react';
import { Button, Stack, Text, TextInput } from '@mantine/core';
import { useRegisterC2bUrls } from '../payments/hooks';
import { FormCard } from '../shared/cards';
import { notifyFailure, notifySuccess } from '../shared/notify';

/** The superadmin's registration of the payment callbacks; the address is sent as typed. */
export function C2bSetupCard() {
  const [baseUrl, setBaseUrl] = useState('');
  const register = useRegisterC2bUrls();

  const submit = () => {
    if (baseUrl === '') return;
    register.mutate(baseUrl, {
      onSuccess: () => notifySuccess('C2B URLs registered with Daraja.'),
      onError: (error) => notifyFailure(error),
    });
  };

  return (
    <FormCard className="max-w-[420px]">
      <Stack>
        <Text fw={600}>C2B Setup</Text>
        <TextInput
          label="Public base URL"
          placeholder="https://hotel.example.com"
          value={baseUrl}
          onChange={(event) => setBaseUrl(event.currentTarget.value)}
        />
        <div>
          <Button size="xs" color="primary" loading={register.isPending} onClick={submit}>
            Register with Daraja
          </Button>
        </div>
      </Stack>
    </FormCard>
  );
}
