// The staff page in the desktop app: the superadmin creates an account,
// switches another off and on again through the webview's confirms (the first
// declined), invites one applicant and discards another.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { runEnv, stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { callApi } from '../../lib/api.mjs';
import { createUser } from '../../lib/seed.mjs';
import { suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, gone, click, type, choose, answerDialog, storedAuth } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices, findLabelled, findOpenedDialog, goneLabelled } from '../lib/pages.mjs';

const site = stack('main');
const superadmin = { ...runEnv().admin, role: 'superadmin' };

describe('staff accounts in the desktop app', () => {
  const handle = useDesktop('staff');
  let member;
  const id = suffix();
  const applicants = [
    { firstName: 'Wanjiru', lastName: `Invited${id}`, email: `wanjiru-${id}@e2e.brimhale.test` },
    { firstName: 'Otieno', lastName: `Discarded${id}`, email: `otieno-${id}@e2e.brimhale.test` },
  ];

  before(async () => {
    member = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
    for (const body of applicants) {
      const answer = await callApi(site, 'POST', '/applicants', { body });
      assert.equal(answer.status, 202, JSON.stringify(answer.body));
    }
  });

  it('creates an account, switches one off and on after asking, and settles two applicants', async () => {
    const { driver } = handle;
    await signIn(driver, superadmin);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    await openFromNavigation(driver, 'Staff Accounts', '/staff');
    await find(driver, 'heading', 'Staff accounts');

    const email = `njeri-${id}@e2e.brimhale.test`;
    await click(driver, 'button', 'New staff / admin');
    const dialog = await findOpenedDialog(driver, 'New Staff/Admin Account');
    await type(driver, 'Email', email, { within: dialog });
    await type(driver, 'First name', 'Njeri', { within: dialog });
    await type(driver, 'Last name', 'Kamau', { within: dialog });
    await choose(driver, 'Property', PROPERTIES[1].label, { within: dialog });
    await screenshot(driver, 'desktop-staff-1-new-account');
    await click(driver, 'button', 'Create', { within: dialog });
    await find(driver, 'text', 'Account created - an invite email has been sent.');
    await gone(driver, 'dialog', 'New Staff/Admin Account');
    // Inactive until the invitation is accepted.
    await find(driver, 'text', 'inactive', { within: await find(driver, 'row', email) });

    const accountOf = async () =>
      (await callApi(site, 'GET', '/admin/staff', { token })).body.data.find((each) => each.email === member.email);
    const row = await find(driver, 'row', member.email);
    const { firstName, lastName } = await accountOf();
    const name = `${firstName} ${lastName}`;
    await click(driver, 'button', `Deactivate ${name}`, { within: row });
    assert.equal(await answerDialog(driver, false), `Deactivate ${name}'s account?`);
    await find(driver, 'text', 'active', { within: row });
    assert.equal((await accountOf()).isActive, true);
    await click(driver, 'button', `Deactivate ${name}`, { within: row });
    assert.equal(await answerDialog(driver, true), `Deactivate ${name}'s account?`);
    await find(driver, 'text', 'Account deactivated.');
    await find(driver, 'text', 'inactive', { within: row });
    assert.equal((await accountOf()).isActive, false);
    await click(driver, 'button', `Reactivate ${name}`, { within: row });
    assert.equal(await answerDialog(driver, true), `Reactivate ${name}'s account?`);
    await find(driver, 'text', 'Account reactivated.');
    await find(driver, 'text', 'active', { within: row });
    assert.equal((await accountOf()).isActive, true);
    await screenshot(driver, 'desktop-staff-2-accounts');

    await click(driver, 'button', 'Pending applicants');
    const card = (a) => findLabelled(driver, '[role="group"]', `${a.firstName} ${a.lastName}`);
    const invited = await card(applicants[0]);
    await click(driver, 'button', 'Invite', { within: invited });
    await find(driver, 'text', 'Pick a property before inviting.');
    await choose(driver, 'Property', PROPERTIES[0].label, { within: invited });
    await screenshot(driver, 'desktop-staff-3-applicants');
    await click(driver, 'button', 'Invite', { within: invited });
    await find(driver, 'text', 'Invite sent.');
    await goneLabelled(driver, '[role="group"]', `${applicants[0].firstName} ${applicants[0].lastName}`);

    const discarded = `${applicants[1].firstName} ${applicants[1].lastName}`;
    await click(driver, 'button', `Discard ${discarded}`, { within: await card(applicants[1]) });
    assert.equal(await answerDialog(driver, true), 'Discard this application?');
    await goneLabelled(driver, '[role="group"]', discarded);
    const pending = (await callApi(site, 'GET', '/admin/staff/pending', { token })).body.data;
    assert.ok(!pending.some((each) => each.email === applicants[1].email || each.email === applicants[0].email));
  });
});
