import { http } from 'msw';
import type { CancellationPolicy, RatePlan } from '../pricing/api';
import { nextId } from './inventory';
import { API, server } from './server';
import { newLog, perProperty, recorder, refusal, type ServiceLog } from './serviceLog';

export interface PropertyPricing {
  plans: RatePlan[];
  policies: CancellationPolicy[];
}

/** What the fake service holds; `plans` and `policies` are those of the property the test signed in to. */
export interface Pricing extends ServiceLog, PropertyPricing {
  pricingOf: (propertyId: string) => PropertyPricing;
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
  start: Partial<PropertyPricing> & { elsewhere?: Record<string, Partial<PropertyPricing>> } = {},
  log: ServiceLog = newLog(),
): Pricing {
  const held = (data: Partial<PropertyPricing> = {}): PropertyPricing => ({
    plans: structuredClone(data.plans ?? []),
    policies: structuredClone(data.policies ?? []),
  });
  const elsewhere = Object.fromEntries(Object.entries(start.elsewhere ?? {}).map(([id, data]) => [id, held(data)]));
  const stores = perProperty(held(start), elsewhere, held);
  const pricing = Object.defineProperties(log, {
    pricingOf: { value: stores.of },
    plans: { get: () => stores.home().plans },
    policies: { get: () => stores.home().policies },
  }) as Pricing;
  const { record, answer, ok, missing } = recorder(pricing);
  const makeDefault = (here: PropertyPricing, id: string) => {
    for (const each of here.policies) each.isDefault = each.id === id;
  };

  server.use(
    http.get(`${API}/admin/rate-plans`, async ({ request }) => {
      const { path, url } = await record(request);
      const here = stores.forRequest(url);
      return answer(path, here.plans);
    }),
    http.post(`${API}/admin/rate-plans`, async ({ request }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const created = { ...(body as object), id: nextId('plan'), isActive: true } as RatePlan;
      here.plans.push(created);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/rate-plans/:id`, async ({ request, params }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const plan = here.plans.find((each) => each.id === params.id);
      if (!plan) return missing();
      plan.isActive = body.isActive === true;
      return ok(plan);
    }),
    http.delete(`${API}/admin/rate-plans/:id`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      here.plans = here.plans.filter((each) => each.id !== params.id);
      return ok();
    }),
    http.get(`${API}/admin/cancellation-policies`, async ({ request }) => {
      const { path, url } = await record(request);
      const here = stores.forRequest(url);
      return answer(path, here.policies);
    }),
    http.post(`${API}/admin/cancellation-policies`, async ({ request }) => {
      const { body, url } = await record(request);
      const here = stores.forRequest(url);
      const created = { ...(body as object), id: nextId('policy') } as CancellationPolicy;
      here.policies.push(created);
      if (created.isDefault || here.policies.length === 1) makeDefault(here, created.id);
      return ok(created, 201);
    }),
    http.patch(`${API}/admin/cancellation-policies/:id/set-default`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      if (!here.policies.some((each) => each.id === params.id)) return missing();
      makeDefault(here, String(params.id));
      return ok();
    }),
    http.delete(`${API}/admin/cancellation-policies/:id`, async ({ request, params }) => {
      const { url } = await record(request);
      const here = stores.forRequest(url);
      const target = here.policies.find((each) => each.id === params.id);
      if (!target) return missing();
      if (target.isDefault) return refusal('The default policy cannot be deleted', 409);
      here.policies = here.policies.filter((each) => each !== target);
      return ok();
    }),
  );
  return pricing;
}
