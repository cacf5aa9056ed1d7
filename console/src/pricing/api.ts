import { apiRequest } from '../api/client';

export interface RatePlan {
  id: string;
  name: string;
  roomTypeId: string;
  priceOverride: number | string;
  /** Null: the property's default policy applies. */
  cancellationPolicyId: string | null;
  validFrom: string;
  validTo: string;
  isActive: boolean;
}

export type RefundTierCutoff = 'days_before' | 'hours_before';

/** Exactly one cutoff key, then the share refunded in per cent. */
export type RefundTier = ({ days_before: number } | { hours_before: number }) & { refund_pct: number };

export interface CancellationPolicy {
  id: string;
  name: string;
  depositPct: number;
  isDefault: boolean;
  tiers: RefundTier[];
}

export interface NewRatePlanInput {
  roomTypeId: string;
  name: string;
  priceOverride: number;
  cancellationPolicyId: string | null;
  /** Calendar days, "YYYY-MM-DD". */
  validFrom: string;
  validTo: string;
}

export interface NewCancellationPolicyInput {
  name: string;
  depositPct: number;
  isDefault: boolean;
  tiers: RefundTier[];
}

export function listRatePlans(propertyId: string | undefined, roomTypeId?: string): Promise<RatePlan[]> {
  return apiRequest<RatePlan[]>('/admin/rate-plans', { query: { propertyId, roomTypeId } });
}

export async function createRatePlan(input: NewRatePlanInput, propertyId: string | undefined): Promise<void> {
  await apiRequest('/admin/rate-plans', { method: 'POST', body: input, query: { propertyId } });
}

export async function updateRatePlan(
  id: string,
  input: { isActive: boolean },
  propertyId: string | undefined,
): Promise<void> {
  await apiRequest(`/admin/rate-plans/${id}`, {
    method: 'PATCH',
    body: { isActive: input.isActive },
    query: { propertyId },
  });
}

export async function deleteRatePlan(id: string, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/rate-plans/${id}`, { method: 'DELETE', query: { propertyId } });
}

export function listCancellationPolicies(propertyId: string | undefined): Promise<CancellationPolicy[]> {
  return apiRequest<CancellationPolicy[]>('/admin/cancellation-policies', { query: { propertyId } });
}

export async function createCancellationPolicy(
  input: NewCancellationPolicyInput,
  propertyId: string | undefined,
): Promise<void> {
  await apiRequest('/admin/cancellation-policies', { method: 'POST', body: input, query: { propertyId } });
}

export async function deleteCancellationPolicy(id: string, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/cancellation-policies/${id}`, { method: 'DELETE', query: { propertyId } });
}

/** Sent without a body. */
export async function setDefaultCancellationPolicy(id: string, propertyId: string | undefined): Promise<void> {
  await apiRequest(`/admin/cancellation-policies/${id}/set-default`, { method: 'PATCH', query: { propertyId } });
}
