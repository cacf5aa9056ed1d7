// The staff page: a superadmin creates an account, the invitation from the
// outbox is accepted in the browser, the account is switched off and its user
// is sent to sign in; applicants are invited or discarded.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { useBrowser, openPage, screenshot } from '../lib/browser.mjs';
import { runEnv, stack } from '../lib/run-env.mjs';
import { callApi } from '../lib/api.mjs';
import { PROPERTIES, STORE_KEY, navLabelsFor } from '../lib/console-texts.mjs';
import { choose, showsAllOf, suffix, tokenOf } from '../lib/inventory.mjs';
import { assertWhole, atWidth, cellFontSizes, longWord } from '../lib/geometry.mjs';
import { newPassword } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';
import { expectDashboard, expectNavigation, expectSignInPage } from '../lib/layout.mjs';

const site = stack('main');
const superadmin = () => ({ ...runEnv().admin, role: 'superadmin' });

/** The invitation link the outbox holds for `email`, once it is written. */
async function invitationFor(email) {
  const folder = path.join(site.dataDir, 'outbox');
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const names = await readdir(folder).catch(() => []);
    for (const name of names) {
      const text = await readFile(path.join(folder, name), 'utf8');
      const link = /set-password\?token=([A-Za-z0-9_-]+)/.exec(text);
      if (text.startsWith(`To: ${email}\r\n`) && link) return `/set-password?token=${link[1]}`;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no invitation for ${email} in ${folder}`);
}

const accept = (page) => page.once('dialog', (dialog) => dialog.accept());

describe('staff page', () => {
  const handle = useBrowser();

  it('creates an account whose user accepts the invitation, then deactivates it', async () => {
    const email = `njeri-${suffix()}@e2e.brimhale.test`;
    const { context, page } = await openSignedInPage(handle.browser, site, superadmin());
    await page.goto('/staff');
    await page.getByRole('heading', { name: 'Staff accounts', exact: true }).waitFor();
    await page.getByRole('button', { name: 'New staff / admin', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'New Staff/Admin Account' });
    await dialog.getByLabel('Email').fill(email);
    await dialog.getByLabel('First name').fill('Njeri');
    await dialog.getByLabel('Last name').fill('Kamau');
    await choose(page, dialog, 'Property', PROPERTIES[1].label);
    await screenshot(page, 'staff-new-account');
    await dialog.getByRole('button', { name: 'Create', exact: true }).click();
    await page.getByText('Account created - an invite email has been sent.').waitFor();
    const row = page.getByRole('row').filter({ hasText: email });
    await row.getByText('inactive', { exact: true }).waitFor();

    // The new user, in a browser of their own.
    const invited = await openPage(handle.browser, site);
    await invited.page.goto(await invitationFor(email));
    const password = newPassword();
    await invited.page.getByLabel('New password', { exact: true }).fill(password);
    await invited.page.getByLabel('Confirm password', { exact: true }).fill(password);
    await invited.page.getByRole('button', { name: 'Set Password & Log In', exact: true }).click();
    await expectDashboard(invited.page, 'staff');
    await expectNavigation(invited.page, navLabelsFor('staff'));

    await page.reload();
    await row.getByText('active', { exact: true }).waitFor();
    accept(page);
    await row.getByRole('button', { name: 'Deactivate Njeri Kamau' }).click();
    await page.getByText('Account deactivated.').waitFor();
    await row.getByText('inactive', { exact: true }).waitFor();
    await screenshot(page, 'staff-accounts');

    // Their access token is refused at once on the next page that asks the
    // service, and the refused renewal signs them out: the load after that
    // lands on "/login".
    await invited.page.goto('/rooms');
    await invited.page.waitForFunction(
      (key) => !JSON.parse(window.localStorage.getItem(key) ?? '{}').state?.accessToken,
      STORE_KEY,
    );
    await invited.page.reload();
    await expectSignInPage(invited.page);
    await invited.context.close();
    await context.close();
  });

  it('invites one applicant and discards another', async () => {
    const id = suffix();
    const applicants = [
      { firstName: 'Wanjiru', lastName: `Invited${id}`, email: `wanjiru-${id}@e2e.brimhale.test` },
      { firstName: 'Otieno', lastName: `Discarded${id}`, email: `otieno-${id}@e2e.brimhale.test` },
    ];
    for (const body of applicants) {
      const answer = await callApi(site, 'POST', '/applicants', { body });
      assert.equal(answer.status, 202, JSON.stringify(answer.body));
    }
    const { context, page } = await openSignedInPage(handle.browser, site, superadmin());
    await page.goto('/staff');
    await page.getByRole('tab', { name: 'Pending applicants' }).click();
    const card = (a) => page.getByRole('group', { name: `${a.firstName} ${a.lastName}` });
    await card(applicants[0]).waitFor();
    await card(applicants[0]).getByRole('button', { name: 'Invite', exact: true }).click();
    await page.getByText('Pick a property before inviting.').waitFor();
    await choose(page, card(applicants[0]), 'Property', PROPERTIES[0].label);
    await screenshot(page, 'staff-applicants');
    await card(applicants[0]).getByRole('button', { name: 'Invite', exact: true }).click();
    await page.getByText('Invite sent.').waitFor();
    await card(applicants[0]).waitFor({ state: 'detached' });
    await invitationFor(applicants[0].email);

    accept(page);
    await card(applicants[1])
      .getByRole('button', { name: `Discard ${applicants[1].firstName} ${applicants[1].lastName}` })
      .click();
    await card(applicants[1]).waitFor({ state: 'detached' });

    // The invited applicant is now an inactive admin of Larkspur.
    await page.getByRole('tab', { name: 'Active accounts' }).click();
    const row = page.getByRole('row').filter({ hasText: applicants[0].email });
    await row.getByText('Admin', { exact: true }).waitFor();
    await row.getByText(PROPERTIES[0].label, { exact: true }).waitFor();
    await context.close();
  });

  it('keeps every account’s badge and button within reach at 1024 and 768 px, with 12 px text in every cell', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, superadmin());
    await page.goto('/staff');
    const token = await tokenOf(page);
    const tag = suffix();
    const firstName = longWord(98, tag);
    const body = {
      email: `${longWord(60, tag)}@e2e.brimhale.test`.toLowerCase(),
      firstName,
      lastName: 'Otieno',
      role: 'admin',
      propertyId: PROPERTIES[1].value,
    };
    const made = await callApi(site, 'POST', '/admin/staff', { token, body });
    assert.equal(made.body?.success, true, JSON.stringify(made.body));
    await page.reload();
    const list = page.locator('.mantine-Paper-root').filter({ has: page.getByRole('table') });
    await list.getByText(`${firstName} Otieno`, { exact: true }).waitFor();
    // The long name and e-mail take their columns' 20rem, breaking only there:
    // the table scrolls sideways within its card, and the page does not.
    for (const width of [1024, 768]) {
      await atWidth(page, width);
      assert.ok(await showsAllOf(page.locator('main main')), `the page is wider than a ${width} px window`);
      await assertWhole(list, list, `on the staff page at ${width} px`, { scrolled: true });
      await screenshot(page, `staff-3-${width}`);
    }
    assert.deepEqual(await cellFontSizes(list), ['12px']);
    await context.close();
  });
});
