import { replace } from 'react-router';
import { useAuthStore } from '../auth/useAuthStore';

/**
 * Guard of the signed-in area: only the presence of a token is checked here;
 * an expired one is renewed by the first request that meets a 401.
 */
export function requireAuth() {
  const { accessToken } = useAuthStore.getState();
  return accessToken ? null : replace('/login');
}
