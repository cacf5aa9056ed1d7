import { http } from 'msw';
import type { CancellationPolicy, RatePlan } from '../pricing/api';
import { nextId } from './inventory';
import { API, server } from './server';
import { newLog, recorder, refusal, type ServiceLog } from './serviceLog';

export interface Pricing extends ServiceLog {
  plans: RatePlan[];
  policies: CancellationPolicy[];
}

export function ratePlan(fields: Partial<RatePlan> & Pick<RatePlan, 'id' | 'name' | 'roomTypeId'>): RatePlan {
  return {
    priceOverride: 9000,
    cancellationPolicyId: null,
    validFrom: '2025-08-01',
    validTo: '2025-08-31',
    isActive: true,
    ...fields,
  };
}

export function policy(
  fields: Partial<CancellationPolicy> & Pick<CancellationPolicy, 'id' | 'name'>,
): CancellationPolicy {
  return { depositPct: 30, isDefault: false, tiers: [], ...fields };
}

/** Rate plans and policies held in memory, with one default policy as the service keeps it. */
export function fakePricing(
  start: { plans?: RatePlan[]; policies?: CancellationPolicy[] } = {},
  log: ServiceLog = newLog(),
): Pricing {
  const pricing = Object.assign(log, {
    plans: structuredClone(start.plans ?? []),
    policies: structuredClone(start.policies ?? []),
  }) as Pricing;
  const { record, answer, ok, missing } = recorder(pricing);
  const makeDefault = (id: string) => {
    for (const each of pricing.policies) each.isDefault = each.id === id;
  };

  server.use(
    http.get(`${API}/admin/rate-plans`, async ({ request }) => {
      const { path } = await record(request);
      return answer(path, pricing.plans);
    }),
    http.post(`${API}/admin/rate-plans`, async ({ request }) => {
      const { body } = await record(request);
      const created = { ...(body as object), id: nextId('plan'), isActive: true } as RatePlan;
      pricing.plans.push(created);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/rate-plans/:id`, async ({ request, params }) => {
      const { body } = await record(request);
      const plan = pricing.plans.find((each) => each.id === params.id);
      if (!plan) return missing();
      plan.isActive = body.isActive === true;
      return ok(plan);
    }),
    http.delete(`${API}/admin/rate-plans/:id`, async ({ request, params }) => {
      await record(request);
      pricing.plans = pricing.plans.filter((each) => each.id !== params.id);
      return ok();
    }),
    http.get(`${API}/admin/cancellation-policies`, async ({ request }) => {
      const { path } = await record(request);
      return answer(path, pricing.policies);
    }),
    http.post(`${API}/admin/cancellation-policies`, async ({ request }) => {
      const { body } = await record(request);
      const created = { ...(body as object), id: nextId('policy') } as CancellationPolicy;
      pricing.policies.push(created);
      if (created.isDefault || pricing.policies.length === 1) makeDefault(created.id);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/cancellation-policies/:id/set-default`, async ({ request, params }) => {
      await record(request);
      if (!pricing.policies.some((each) => each.id === params.id)) return missing();
      makeDefault(String(params.id));
      return ok();
    }),
    http.delete(`${API}/admin/cancellation-policies/:id`, async ({ request, params }) => {
      await record(request);
      const target = pricing.policies.find((each) => each.id === params.id);
      if (!target) return missing();
      if (target.isDefault) return refusal('The default policy cannot be deleted', 409);
      pricing.policies = pricing.policies.filter((each) => each !== target);
      return ok();
    }),
  );
  return pricing;
}
