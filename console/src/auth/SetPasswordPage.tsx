import { useEffect, useState } from 'react';
import { Alert, Button, Center, Loader, PasswordInput, Stack, Text, Title } from '@mantine/core';
import { TriangleAlert } from 'lucide-react';
import { useNavigate, useSearchParams } from 'react-router';
import { acceptInvite, getInvite, type InviteInfo } from './api';
import { useAuthStore } from './useAuthStore';

function messageOf(failure: unknown, fallback: string): string {
  return failure instanceof Error ? failure.message : fallback;
}

function greeting({ firstName, role, propertyName }: InviteInfo): string {
  const as = role === 'admin' ? 'an admin' : 'a staff member';
  const where = propertyName ? ` for ${propertyName}` : '';
  return `Hi ${firstName}, you've been added as ${as}${where}. Set a password to activate your account.`;
}

interface InviteAnswer {
  token: string;
  invite: InviteInfo | null;
  error: string | null;
}

function useInvite(token: string) {
  const [answer, setAnswer] = useState<InviteAnswer | null>(null);

  useEffect(() => {
    if (!token) return;
    // An answer for a token that is no longer in the address is dropped.
    let current = true;
    getInvite(token)
      .then((invite) => current && setAnswer({ token, invite, error: null }))
      .catch(
        (failure: unknown) =>
          current && setAnswer({ token, invite: null, error: messageOf(failure, 'Something went wrong.') }),
      );
    return () => {
      current = false;
    };
  }, [token]);

  if (!token) return { invite: null, loadError: 'No invite token was provided in this link.', loading: false };
  // Until the current token's answer is in, an earlier token's is not shown.
  const settled = answer?.token === token ? answer : null;
  return { invite: settled?.invite ?? null, loadError: settled?.error ?? null, loading: settled === null };
}

function InvalidInvite({ message }: { message: string }) {
  return (
    <Stack align="center" gap="sm">
      <TriangleAlert size={28} color="var(--mantine-color-red-6)" />
      <Title order={3}>Invite Link Invalid</Title>
      <Alert color="red" variant="light" className="w-full">
        {message}
      </Alert>
      <Text size="sm" c="dimmed" ta="center">
        This link may have expired or already been used. Ask a superadmin to send a new invite.
      </Text>
    </Stack>
  );
}

function PasswordForm({ token, invite }: { token: string; invite: InviteInfo }) {
  const setTokens = useAuthStore((state) => state.setTokens);
  const navigate = useNavigate();
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [formError, setFormError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  // Only the button submits; the service owns every password rule but this one.
  async function submit() {
    setFormError(null);
    if (password !== confirmPassword) {
      setFormError('Passwords do not match.');
      return;
    }
    setBusy(true);
    try {
      const tokens = await acceptInvite(token, password, confirmPassword);
      setTokens(tokens.accessToken, tokens.refreshToken);
      navigate('/dashboard', { replace: true });
    } catch (failure) {
      setFormError(messageOf(failure, 'Something went wrong.'));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Stack gap="md">
      <Title order={3} className="text-primary-700">
        Set Your Password
      </Title>
      <Text size="sm" c="dimmed">
        {greeting(invite)}
      </Text>
      {formError ? (
        <Alert color="red" variant="light">
          {formError}
        </Alert>
      ) : null}
      <PasswordInput
        label="New password"
        value={password}
        onChange={(event) => setPassword(event.currentTarget.value)}
      />
      <PasswordInput
        label="Confirm password"
        value={confirmPassword}
        onChange={(event) => setConfirmPassword(event.currentTarget.value)}
      />
      <Button fullWidth loading={busy} onClick={submit}>
        Set Password &amp; Log In
      </Button>
    </Stack>
  );
}

export function SetPasswordPage() {
  const [searchParams] = useSearchParams();
  const token = searchParams.get('token') ?? '';
  const { invite, loadError, loading } = useInvite(token);

  return (
    <div className="flex min-h-screen items-center justify-center bg-back-500 p-4">
      <div className="w-96 max-w-full rounded-lg border border-surface-200 bg-white p-8 shadow-sm">
        {loading ? (
          <Center>
            <Loader />
          </Center>
        ) : loadError !== null ? (
          <InvalidInvite message={loadError} />
        ) : invite ? (
          <PasswordForm token={token} invite={invite} />
        ) : null}
      </div>
    </div>
  );
}
