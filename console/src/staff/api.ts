import { apiRequest } from '../api/client';
import type { Role } from '../auth/types';

export interface StaffAccount {
  id: string;
  firstName: string;
  lastName: string;
  email: string;
  role: Role;
  propertyId: string | null;
  isActive: boolean;
}

/** The roles an account may be given here. */
export type AssignableRole = 'staff' | 'admin';
export const ASSIGNABLE_ROLES: readonly AssignableRole[] = ['staff', 'admin'];
export const isAssignableRole = (value: unknown): value is AssignableRole =>
  ASSIGNABLE_ROLES.includes(value as AssignableRole);

export interface NewStaffAccountInput {
  email: string;
  firstName: string;
  lastName: string;
  role: AssignableRole;
  propertyId: string;
}

/** Someone who asked for a staff account. */
export interface PendingApplicant {
  id: string;
  firstName: string;
  lastName: string;
  email: string;
  phone?: string | null;
}

// Staff calls are the superadmin's across every property: none carries the scope.

export function listStaff(propertyId?: string): Promise<StaffAccount[]> {
  return apiRequest<StaffAccount[]>('/admin/staff', { query: { propertyId } });
}

export async function createStaff(input: NewStaffAccountInput): Promise<void> {
  const { email, firstName, lastName, role, propertyId } = input;
  await apiRequest('/admin/staff', { method: 'POST', body: { email, firstName, lastName, role, propertyId } });
}

export async function updateStaff(id: string, input: Partial<NewStaffAccountInput> & { isActive?: boolean }) {
  await apiRequest(`/admin/staff/${id}`, { method: 'PATCH', body: input });
}

export async function deactivateStaff(id: string): Promise<void> {
  await apiRequest(`/admin/staff/${id}`, { method: 'DELETE' });
}

export function listPendingApplicants(): Promise<PendingApplicant[]> {
  return apiRequest<PendingApplicant[]>('/admin/staff/pending');
}

export async function inviteApplicant(id: string, propertyId: string, role: AssignableRole): Promise<void> {
  await apiRequest(`/admin/staff/pending/${id}/invite`, { method: 'POST', body: { propertyId, role } });
}

export async function discardApplicant(id: string): Promise<void> {
  await apiRequest(`/admin/staff/pending/${id}`, { method: 'DELETE' });
}
