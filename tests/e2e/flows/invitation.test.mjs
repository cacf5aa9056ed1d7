// Accepting an invitation: the link opens "Set Your Password", and the new
// password leads into the console as the invited user.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { callApi, refusalMessage } from '../lib/api.mjs';
import { PROPERTIES, navLabelsFor } from '../lib/console-texts.mjs';
import { createInvite, newPassword } from '../lib/seed.mjs';
import { storedAuth } from '../lib/session.mjs';
import { expectDashboard, expectNavigation } from '../lib/layout.mjs';

const site = stack('main');

const inviteLink = (token) => `/set-password?token=${encodeURIComponent(token)}`;

const CASES = [
  { role: 'admin', property: PROPERTIES[0], firstName: 'Amara', lastName: 'Odhiambo', addedAs: 'an admin' },
  { role: 'staff', property: PROPERTIES[1], firstName: 'Baraka', lastName: 'Kamau', addedAs: 'a staff member' },
];

describe('invitation page', () => {
  const handle = useBrowser();

  for (const invited of CASES) {
    it(`an invitation as ${invited.role} leads into the console with that role's navigation`, async () => {
      const { token } = await createInvite(site, { ...invited, property: invited.property.value });
      const { context, page } = await openPage(handle.browser, site);
      await page.goto(inviteLink(token));
      await page.getByRole('heading', { name: 'Set Your Password', exact: true }).waitFor();
      await page
        .getByText(
          `Hi ${invited.firstName}, you've been added as ${invited.addedAs} for ${invited.property.label}. ` +
            'Set a password to activate your account.',
          { exact: true },
        )
        .waitFor();
      const password = newPassword();
      await page.getByLabel('New password', { exact: true }).fill(password);
      await page.getByLabel('Confirm password', { exact: true }).fill(password);
      await page.getByRole('button', { name: 'Set Password & Log In', exact: true }).click();

      await expectDashboard(page, invited.role);
      await expectNavigation(page, navLabelsFor(invited.role));
      // The header's badge (the header sits inside the page's main element, so it has no banner role).
      await page.locator('header').getByText(invited.property.label, { exact: true }).waitFor();
      const auth = await storedAuth(page);
      assert.equal(auth.role, invited.role);
      assert.equal(auth.userPropertyId, invited.property.value);
      await screenshot(page, `invitation-${invited.role}-dashboard`);
      await context.close();
    });
  }

  it('a used invitation link shows "Invite Link Invalid" with the service\'s message', async () => {
    const { token } = await createInvite(site, { ...CASES[1], property: CASES[1].property.value });
    const password = newPassword();
    const accepted = await callApi(site, 'POST', '/invites/accept', {
      body: { token, password, confirmPassword: password },
    });
    assert.equal(accepted.body?.success, true, `accepting the invitation failed: ${JSON.stringify(accepted.body)}`);
    const expected = refusalMessage(await callApi(site, 'GET', `/invites/${encodeURIComponent(token)}`));

    const { context, page } = await openPage(handle.browser, site);
    await page.goto(inviteLink(token));
    await page.getByRole('heading', { name: 'Invite Link Invalid', exact: true }).waitFor();
    await page.getByRole('alert').filter({ hasText: expected }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Set Password & Log In' }).count(), 0);
    await screenshot(page, 'invitation-used-link');
    await context.close();
  });
});
