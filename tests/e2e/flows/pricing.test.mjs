// A staff user keeps the property's pricing: creates two cancellation
// policies (the first as the default) and a rate plan, switches the plan off and on, then moves the
// default to the second policy.
//
// "Set as default" goes out as a PATCH without any body, which the service
// must answer at once.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';
import { callApi } from '../lib/api.mjs';
import { choose, rowWith, seedRoomType, showsAllOf, suffix, switchProperty, tokenOf } from '../lib/inventory.mjs';
import { runEnv } from '../lib/run-env.mjs';

const site = stack('main');

describe('pricing page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
  });

  it('creates policies and a plan, switches the plan off and on, and moves the default', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/dashboard');
    const token = await tokenOf(page);
    const tag = suffix();
    const type = await seedRoomType(site, token, { name: `Orchard Room ${tag}`, slug: `orchard-room-${tag}` });
    const [standard, flexible, plan] = [`Standard ${tag}`, `Flexible ${tag}`, `August Discount ${tag}`];

    await page.goto('/pricing');
    await page.getByRole('heading', { name: 'Pricing', exact: true }).waitFor();
    await page.getByRole('tab', { name: 'Cancellation policies' }).click();
    const policies = page.getByRole('tabpanel', { name: 'Cancellation policies' });

    for (const name of [standard, flexible]) {
      await policies.getByRole('button', { name: 'New policy' }).click();
      const dialog = page.getByRole('dialog', { name: 'New Cancellation Policy' });
      await dialog.getByRole('textbox', { name: 'Name' }).fill(name);
      if (name === flexible) await dialog.getByRole('button', { name: 'Add Tier' }).click();
      // Whatever the property held before, the first policy is made the default.
      if (name === standard) await dialog.getByRole('checkbox', { name: 'Set as default policy' }).check();
      await dialog.getByRole('button', { name: 'Create Policy' }).click();
      await dialog.waitFor({ state: 'hidden' });
      await rowWith(page, name).waitFor();
    }
    await page.getByText('Cancellation policy created.', { exact: true }).first().waitFor();
    const tiersOf = async (name) =>
      (await rowWith(page, name).getByRole('cell').nth(2).innerText()).replace(/\s+/g, ' ').trim();
    assert.equal(await tiersOf(standard), '15d → 100% 48h → 0%');
    assert.equal(await tiersOf(flexible), '15d → 100% 48h → 0% 1d → 0%');

    await page.getByRole('tab', { name: 'Rate plans' }).click();
    const plans = page.getByRole('tabpanel', { name: 'Rate plans' });
    await plans.getByRole('button', { name: 'New rate plan' }).click();
    const dialog = page.getByRole('dialog', { name: 'New Rate Plan' });
    await choose(page, dialog, 'Room Type', type.name);
    await dialog.getByRole('textbox', { name: 'Name' }).fill(plan);
    await dialog.getByRole('textbox', { name: 'Price override' }).fill('12500');
    await choose(page, dialog, 'Cancellation policy (optional)', standard);
    await dialog.getByRole('textbox', { name: 'Valid from' }).fill('2025-08-01');
    await dialog.getByRole('textbox', { name: 'Valid to' }).fill('2025-08-31');
    await dialog.getByText('Price override').click();
    await dialog.getByRole('button', { name: 'Create Rate Plan' }).click();
    await page.getByText('Rate plan created.', { exact: true }).waitFor();
    await dialog.waitFor({ state: 'hidden' });
    const row = rowWith(page, plan);
    const cells = async () =>
      (await row.getByRole('cell').allInnerTexts()).map((text) => text.replace(/\s+/g, ' ').trim());
    assert.deepEqual((await cells()).slice(0, 5), [plan, type.name, '12,500', '1 Aug 2025 to 31 Aug 2025', 'ACTIVE']);
    const stored = (await callApi(site, 'GET', '/admin/rate-plans', { token })).body.data.find(
      (each) => each.name === plan,
    );
    assert.equal(stored.validFrom, '2025-08-01');
    assert.equal(stored.validTo, '2025-08-31');

    await row.getByRole('button', { name: 'Deactivate', exact: true }).click();
    await row.getByRole('button', { name: 'Activate', exact: true }).waitFor();
    assert.equal((await cells())[4], 'INACTIVE');
    await screenshot(page, 'pricing-1-plan-off');
    await row.getByRole('button', { name: 'Activate', exact: true }).click();
    await row.getByRole('button', { name: 'Deactivate', exact: true }).waitFor();
    const after = (await callApi(site, 'GET', '/admin/rate-plans', { token })).body.data.find(
      (each) => each.name === plan,
    );
    assert.equal(after.isActive, true);
    await screenshot(page, 'pricing-2-plans');

    await page.getByRole('tab', { name: 'Cancellation policies' }).click();
    const defaultOf = async () => {
      const listed = (await callApi(site, 'GET', '/admin/cancellation-policies', { token })).body.data;
      return listed.filter((each) => each.isDefault).map((each) => each.name);
    };
    assert.deepEqual(await defaultOf(), [standard]);
    await rowWith(page, standard).getByRole('button', { name: "Can't delete the default policy" }).waitFor();
    await rowWith(page, flexible).getByRole('button', { name: 'Set as default' }).click();
    await page.getByText('Default policy updated.', { exact: true }).waitFor();
    await rowWith(page, standard).getByRole('button', { name: 'Set as default' }).waitFor();
    assert.equal((await rowWith(page, flexible).getByRole('cell').nth(3).innerText()).trim().toLowerCase(), 'default');
    assert.deepEqual(await defaultOf(), [flexible]);
    await screenshot(page, 'pricing-3-policies');

    await context.close();
  });

  it("after a superadmin switches property, forgets the other property's room type and policy", async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, runEnv().admin);
    await page.goto('/pricing');
    await page.getByRole('heading', { name: 'Pricing', exact: true }).waitFor();
    const token = await tokenOf(page);
    const tag = suffix();
    const [here, there] = PROPERTIES;
    const birch = await seedRoomType(site, token, {
      name: `Birch ${tag}`,
      slug: `birch-${tag}`,
      propertyId: here.value,
    });
    const fern = await seedRoomType(site, token, { name: `Fern ${tag}`, slug: `fern-${tag}`, propertyId: there.value });
    const policyBody = { name: `Birch terms ${tag}`, depositPct: 10, isDefault: false, tiers: [] };
    const madePolicy = await callApi(site, 'POST', `/admin/cancellation-policies?propertyId=${here.value}`, {
      token,
      body: policyBody,
    });
    assert.equal(madePolicy.body?.success, true, JSON.stringify(madePolicy.body));
    // One unbroken word, longer than the table is wide.
    const longName = `Midsummer${'x'.repeat(90)}${tag}`;

    await switchProperty(page, here.label);
    await page.getByRole('button', { name: 'New rate plan' }).click();
    let dialog = page.getByRole('dialog', { name: 'New Rate Plan' });
    await choose(page, dialog, 'Room Type', birch.name);
    await choose(page, dialog, 'Cancellation policy (optional)', policyBody.name);
    await dialog.getByRole('textbox', { name: 'Name' }).fill(longName);
    await dialog.getByRole('textbox', { name: 'Valid from' }).fill('2025-06-01');
    await dialog.getByRole('textbox', { name: 'Valid to' }).fill('2025-06-30');
    await dialog.getByText('Price override').click();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'hidden' });

    await switchProperty(page, there.label);
    await page.getByRole('button', { name: 'New rate plan' }).click();
    dialog = page.getByRole('dialog', { name: 'New Rate Plan' });
    await dialog.getByRole('textbox', { name: 'Room Type' }).waitFor();
    assert.equal(await dialog.getByRole('textbox', { name: 'Room Type' }).inputValue(), '');
    assert.equal(await dialog.getByRole('textbox', { name: 'Cancellation policy (optional)' }).inputValue(), '');
    assert.equal(await dialog.getByRole('textbox', { name: 'Name' }).inputValue(), longName);
    await dialog.getByRole('button', { name: 'Create Rate Plan' }).click();
    await dialog.getByText('Required', { exact: true }).waitFor();
    await choose(page, dialog, 'Room Type', fern.name);
    await dialog.getByRole('button', { name: 'Create Rate Plan' }).click();
    await dialog.waitFor({ state: 'hidden' });

    const row = rowWith(page, longName);
    await row.waitFor();
    await screenshot(page, 'pricing-4-switched');
    // The long name wraps; the status badge keeps its whole word.
    const badge = row.locator('.mantine-Badge-label');
    const widths = await badge.evaluate((element) => [
      element.scrollWidth,
      element.clientWidth,
      element.getBoundingClientRect().width,
    ]);
    assert.ok(await showsAllOf(badge), `the status badge is cut: ${JSON.stringify(widths)}`);
    const plans = (await callApi(site, 'GET', `/admin/rate-plans?propertyId=${there.value}`, { token })).body.data;
    const created = plans.find((each) => each.name === longName);
    assert.equal(created?.roomTypeId, fern.id);
    assert.equal(created?.cancellationPolicyId, null);
    await context.close();
  });
});
