import { apiRequest } from '../api/client';
import type { AuthTokens, Role } from './types';

export interface InviteInfo {
  firstName: string;
  role: Role;
  propertyName?: string;
}

// These calls work without a signed-in user: no bearer token, no renewal.

export function login(email: string, password: string): Promise<AuthTokens> {
  return apiRequest<AuthTokens>('/auth/login', { method: 'POST', body: { email, password }, auth: false });
}

/** The token may hold "/" or "?", so it travels as one encoded path segment. */
export function getInvite(token: string): Promise<InviteInfo> {
  return apiRequest<InviteInfo>(`/invites/${encodeURIComponent(token)}`, { auth: false });
}

export function acceptInvite(token: string, password: string, confirmPassword: string): Promise<AuthTokens> {
  return apiRequest<AuthTokens>('/invites/accept', {
    method: 'POST',
    body: { token, password, confirmPassword },
    auth: false,
  });
}
