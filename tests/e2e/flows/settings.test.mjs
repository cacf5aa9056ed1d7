// Property settings: an admin saves them, a staff user of the property sees
// them read-only, and the superadmin registers the payment callbacks.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { switchProperty } from '../lib/inventory.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';

// Its own stack: no other flow can save this property's settings in between.
const site = stack('settings');
const FIELDS = ['Contact email', 'Contact phone', 'Address', 'Check-in time (HH:mm)', 'Check-out time (HH:mm)'];

describe('settings page', () => {
  const handle = useBrowser();

  it('an admin saves the settings and a staff user sees them read-only', async () => {
    const property = PROPERTIES[1];
    const admin = await createUser(site, { role: 'admin', property: property.value });
    const { context, page } = await openSignedInPage(handle.browser, site, admin);
    await page.goto('/settings');
    await page.getByRole('heading', { name: `Property Settings - ${property.label}`, exact: true }).waitFor();
    const values = ['desk@willowmere.test', '+254700111222', '3 Lake Road, Naivasha', '14:00', '10:30'];
    for (const [i, label] of FIELDS.entries()) await page.getByLabel(label, { exact: true }).fill(values[i]);
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('Settings saved.').waitFor();
    assert.equal(await page.getByText('C2B Setup').count(), 0);
    await screenshot(page, 'settings-admin');
    await context.close();

    const staff = await createUser(site, { role: 'staff', property: property.value });
    const view = await openSignedInPage(handle.browser, site, staff);
    await view.page.goto('/settings');
    await view.page.getByText('View-only - ask an admin to make changes.').waitFor();
    for (const [i, label] of FIELDS.entries()) {
      const field = view.page.getByLabel(label, { exact: true });
      await field.waitFor();
      assert.equal(await field.inputValue(), values[i], label);
      assert.equal(await field.isDisabled(), true, label);
    }
    assert.equal(await view.page.getByRole('button', { name: 'Save' }).count(), 0);
    await screenshot(view.page, 'settings-staff-read-only');
    await view.context.close();
  });

  it('the superadmin registers the callbacks with Daraja', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, { ...runEnv().admin, role: 'superadmin' });
    await page.goto('/settings');
    await switchProperty(page, PROPERTIES[0].label);
    await page.getByRole('heading', { name: `Property Settings - ${PROPERTIES[0].label}`, exact: true }).waitFor();
    await page.getByText('C2B Setup', { exact: true }).waitFor();
    await page.getByLabel('Public base URL', { exact: true }).fill('http://not-https.example');
    await page.getByRole('button', { name: 'Register with Daraja', exact: true }).click();
    await page.getByText(/absolute https address/).waitFor();
    await page.getByLabel('Public base URL', { exact: true }).fill('https://hotel.example.com');
    await page.getByRole('button', { name: 'Register with Daraja', exact: true }).click();
    await page.getByText('C2B URLs registered with Daraja.').waitFor();
    await screenshot(page, 'settings-c2b');
    await context.close();
  });
});
