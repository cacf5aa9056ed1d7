// Users and invitations, written into a stack's data folder by the test tool.
import { randomBytes } from 'node:crypto';
import { runEnv } from './run-env.mjs';
import { runTestkit } from './service.mjs';

const unique = () => randomBytes(4).toString('hex');

export const newPassword = () => `Pw-${randomBytes(12).toString('hex')}`;

/** An active user; resolves with { email, password, role, property }. */
export async function createUser(site, { role, property }) {
  const user = { email: `${role}-${unique()}@e2e.brimhale.test`, password: newPassword(), role, property };
  const args = ['user', '--data-dir', site.dataDir, '--email', user.email, '--password', user.password, '--role', role];
  if (property) args.push('--property', property);
  await runTestkit(runEnv().testkit, args);
  return user;
}

/** An open invitation; resolves with its raw token and the invited person. */
export async function createInvite(site, { role, property, firstName, lastName }) {
  const email = `invited-${role}-${unique()}@e2e.brimhale.test`;
  const token = await runTestkit(runEnv().testkit, [
    'invite',
    '--data-dir',
    site.dataDir,
    '--email',
    email,
    '--first-name',
    firstName,
    '--last-name',
    lastName,
    '--role',
    role,
    '--property',
    property,
  ]);
  if (!token || /\s/.test(token))
    throw new Error(`the test tool printed no single invitation token: ${JSON.stringify(token)}`);
  return { token, email };
}
