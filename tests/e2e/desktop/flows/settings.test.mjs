// Property settings in the desktop app: an admin saves them and a reload
// shows them; after signing out, the superadmin registers the payment
// callbacks with Daraja (the service's simulator answers).
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { runEnv, stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { useDesktop, screenshot, find, click, choose, waitUntil } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices, retype, valueOf } from '../lib/pages.mjs';

const site = stack('main');
const property = PROPERTIES[1];
const FIELDS = ['Contact email', 'Contact phone', 'Address', 'Check-in time (HH:mm)', 'Check-out time (HH:mm)'];
const VALUES = ['desk@willowmere.test', '+254700111222', '3 Lake Road, Naivasha', '14:00', '10:30'];

describe('property settings in the desktop app', () => {
  const handle = useDesktop('settings');
  let admin;

  before(async () => {
    admin = await createUser(site, { role: 'admin', property: property.value });
  });

  it('an admin saves the settings, and the superadmin registers the callbacks', async () => {
    const { driver } = handle;
    await signIn(driver, admin);
    await closeUpdateNotices(driver);
    await openFromNavigation(driver, 'Settings', '/settings');
    await find(driver, 'heading', `Property Settings - ${property.label}`);
    for (const [i, label] of FIELDS.entries()) await retype(driver, label, VALUES[i]);
    await click(driver, 'button', 'Save');
    await find(driver, 'text', 'Settings saved.');
    await screenshot(driver, 'desktop-settings-1-saved');
    await driver.navigate().refresh();
    await closeUpdateNotices(driver);
    await find(driver, 'heading', `Property Settings - ${property.label}`);
    for (const [i, label] of FIELDS.entries()) {
      await waitUntil(driver, async () => (await valueOf(driver, label)) === VALUES[i], `"${label}" was not kept`);
    }
    assert.equal(await driver.executeScript('return document.body.innerText.includes("C2B Setup");'), false);

    await click(driver, 'button', 'Log Out');
    await signIn(driver, { ...runEnv().admin, role: 'superadmin' });
    await choose(driver, 'Property', property.label);
    await openFromNavigation(driver, 'Settings', '/settings');
    await find(driver, 'heading', `Property Settings - ${property.label}`);
    await waitUntil(
      driver,
      async () => (await valueOf(driver, 'Address')) === VALUES[2],
      'the saved address is not shown',
    );
    await find(driver, 'text', 'C2B Setup');
    await retype(driver, 'Public base URL', 'http://not-https.example');
    await click(driver, 'button', 'Register with Daraja');
    await find(driver, 'text', 'absolute https address', { exact: false });
    await retype(driver, 'Public base URL', 'https://hotel.example.com');
    await click(driver, 'button', 'Register with Daraja');
    await find(driver, 'text', 'C2B URLs registered with Daraja.');
    await screenshot(driver, 'desktop-settings-2-c2b');
  });
});
