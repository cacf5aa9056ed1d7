// A superadmin switches the property at work in the desktop app; the choice
// is kept across a reload.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { runEnv } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { useDesktop, screenshot, find, choose, storedAuth, waitUntil } from '../lib/desktop.mjs';
import { signIn, expectDashboard } from '../lib/layout.mjs';
import { closeUpdateNotices } from '../lib/pages.mjs';

const superadmin = { ...runEnv().admin, role: 'superadmin' };

const propertyAtWork = (driver) =>
  driver.executeScript('return document.querySelector(\'section[aria-label="Property at work"]\')?.textContent ?? "";');

describe('property switch in the desktop app', () => {
  const handle = useDesktop('property');

  it('a superadmin switches between the properties, and a reload keeps the choice', async () => {
    const { driver } = handle;
    await signIn(driver, superadmin);
    await closeUpdateNotices(driver);
    for (const property of [PROPERTIES[1], PROPERTIES[0]]) {
      await choose(driver, 'Property', property.label);
      await waitUntil(
        driver,
        async () => (await propertyAtWork(driver)).endsWith(property.label),
        `the caption does not show ${property.label}`,
      );
      assert.equal((await storedAuth(driver)).selectedPropertyId, property.value);
    }
    await screenshot(driver, 'desktop-property-1-switched');
    await choose(driver, 'Property', PROPERTIES[1].label);
    await driver.navigate().refresh();
    await expectDashboard(driver, 'superadmin');
    assert.ok((await propertyAtWork(driver)).endsWith(PROPERTIES[1].label));
    assert.equal(await (await find(driver, 'textbox', 'Property')).getAttribute('value'), PROPERTIES[1].label);
    await screenshot(driver, 'desktop-property-2-after-reload');
  });
});
