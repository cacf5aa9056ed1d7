import { useState, type FormEvent } from 'react';
import { Alert, Button, PasswordInput, TextInput } from '@mantine/core';
import { useNavigate } from 'react-router';
import { ApiError } from '../api/ApiError';
import { login } from './api';
import { useAuthStore } from './useAuthStore';

const CAPTION = 'font-mono text-[11px] uppercase tracking-[0.25em]';
// Thin white diagonal lines, one every 14 px.
const LINES = 'repeating-linear-gradient(135deg, #fff 0, #fff 1px, transparent 1px, transparent 14px)';

function BrandPanel() {
  return (
    <aside className="relative hidden w-[42%] flex-col justify-between overflow-hidden bg-[#0F1E33] p-12 text-white lg:flex">
      <div
        aria-hidden
        className="pointer-events-none absolute inset-0 opacity-[0.07]"
        style={{ backgroundImage: LINES }}
      />
      <div className="relative">
        <p className={`${CAPTION} text-white/50`}>Brimhale Group</p>
        <h2 className="mt-6 font-serif text-[36px] leading-tight">Property management, in one place.</h2>
        <p className="mt-4 text-white/65">
          Manage rooms, rates, offers and inquiries across every property from a single admin console.
        </p>
      </div>
      <div className="relative flex items-center justify-between border-t border-white/15 pt-4">
        <span className="font-mono text-[11px] text-white/40">LARKSPUR HOTEL · WILLOWMERE RESORT</span>
        <span aria-hidden className="h-2 w-2 rounded-full bg-[#C9A227]" />
      </div>
    </aside>
  );
}

export function LoginPage() {
  const setTokens = useAuthStore((state) => state.setTokens);
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  // The page checks nothing itself: the service's refusal is what the user reads.
  async function signIn(event: FormEvent) {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      const tokens = await login(email, password);
      setTokens(tokens.accessToken, tokens.refreshToken);
      navigate('/dashboard', { replace: true });
    } catch (failure) {
      setError(failure instanceof ApiError ? failure.message : 'Login failed.');
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="flex min-h-screen bg-back-500">
      <BrandPanel />
      <div className="flex flex-1 items-center justify-center">
        <form onSubmit={signIn} className="mx-6 w-full max-w-sm sm:mx-12" noValidate>
          <p className={`${CAPTION} text-primary-700/60 lg:hidden`}>Brimhale Group</p>
          <p className={`${CAPTION} text-primary-700/50`}>Admin Console</p>
          <h1 className="mt-2 font-serif text-[30px] text-primary-700">Sign in</h1>
          <p className="mt-1 text-surface-500">Enter your credentials to access the dashboard.</p>
          {error ? (
            <Alert color="red" variant="light" className="mt-4">
              {error}
            </Alert>
          ) : null}
          <TextInput
            className="mt-6"
            label="Email"
            type="email"
            placeholder="frontdesk@brimhalegroup.co.ke"
            value={email}
            onChange={(event) => setEmail(event.currentTarget.value)}
          />
          <PasswordInput
            className="mt-4"
            label="Password"
            placeholder="••••••••"
            value={password}
            onChange={(event) => setPassword(event.currentTarget.value)}
          />
          <Button type="submit" fullWidth className="mt-6" loading={busy}>
            Sign in
          </Button>
          <p className="mt-8 border-t border-surface-100 pt-4 text-[12px] text-surface-400">
            Restricted access · Staff and administrators only
          </p>
        </form>
      </div>
    </div>
  );
}
