// Self-update in the desktop app: the shell's update test build (the shipped
// console, its endpoint an HTTPS server of this file on loopback, whose CA is
// made here) checks at start, and downloads, verifies and hands over to a
// stand-in installer, which records how it was started.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import { mkdtemp, readFile, writeFile, chmod } from 'node:fs/promises';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { runEnv } from '../../lib/run-env.mjs';
import { openDesktop, answerDialog, find, screenshot, waitUntil, WAIT_MS } from '../lib/desktop.mjs';

const { desktop } = runEnv();
const settingsFile = path.join(path.dirname(desktop.shell), 'update-e2e', 'settings.json');
if (!existsSync(settingsFile)) throw new Error(`the shell's update test build is not configured: ${settingsFile}`);
const build = JSON.parse(readFileSync(settingsFile, 'utf8'));

const run = (command, args) => execFileSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });

// A CA in the file the test build trusts, and a certificate for "localhost".
function makeCertificates(dir) {
  const file = (name) => path.join(dir, name);
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run('openssl', [
    'req',
    '-x509',
    ...ec,
    '-keyout',
    file('ca.key'),
    '-out',
    build.caFile,
    '-days',
    '1',
    '-subj',
    '/CN=Brimhale update e2e CA',
    '-addext',
    'basicConstraints=critical,CA:TRUE',
    '-addext',
    'keyUsage=critical,keyCertSign,cRLSign',
  ]);
  run('openssl', ['req', ...ec, '-keyout', file('server.key'), '-out', file('server.csr'), '-subj', '/CN=localhost']);
  return writeFile(file('server.ext'), 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n').then(() => {
    run('openssl', [
      'x509',
      '-req',
      '-in',
      file('server.csr'),
      '-CA',
      build.caFile,
      '-CAkey',
      file('ca.key'),
      '-CAcreateserial',
      '-out',
      file('server.pem'),
      '-days',
      '1',
      '-extfile',
      file('server.ext'),
    ]);
    return { key: readFileSync(file('server.key')), cert: readFileSync(file('server.pem')) };
  });
}

// The package: a script that starts with "MZ" (so the shell takes it for an
// NSIS installer), records its arguments, waits for the app to end and goes
// on running a while after it; the padding makes a download of many pieces.
function standInInstaller(dir) {
  const script = [
    'MZ=stand-in',
    `out='${dir}'`,
    `printf '%s\\n' "$@" > "$out/installer-arguments.part" && mv "$out/installer-arguments.part" "$out/installer-arguments.txt"`,
    // The app may end before this line runs: then the parent is whoever
    // took the orphan in, which is not the app and must not be waited for.
    'app=$PPID',
    `[ "$(readlink /proc/$app/exe)" = '${realpathSync(build.executable)}' ] || app=`,
    'while [ -n "$app" ] && kill -0 "$app" 2>/dev/null; do sleep 0.05; done',
    'echo running > "$out/installer-after-app.txt"',
    'sleep 3',
    'echo done > "$out/installer-finished.txt"',
    'exit 0',
    '',
  ].join('\n');
  return Buffer.concat([Buffer.from(script), Buffer.alloc(300 * 1024, '#')]);
}

// Starts the test build through a wrapper that records its arguments and its
// exit status (the driver does not tell them), in a folder of its own.
async function wrapper(parent) {
  const dir = await mkdtemp(path.join(parent, 'session-'));
  const file = path.join(dir, 'app.sh');
  await writeFile(
    file,
    `#!/bin/sh\nprintf '%s\\n' "$@" > '${dir}/app-arguments.txt'\n'${build.executable}' "$@"\n` +
      `status=$?\necho "$status" > '${dir}/app-status.part' && mv '${dir}/app-status.part' '${dir}/app-status.txt'\n`,
  );
  await chmod(file, 0o755);
  return { binary: file, dir };
}

const lines = async (file) => (await readFile(file, 'utf8')).split('\n').filter(Boolean);

// The notification whose title is `title`, with its message and colour.
const NOTIFICATION = `
const title = arguments[0];
const el = [...document.querySelectorAll('.mantine-Notification-title')].find((t) => t.textContent.trim() === title);
if (!el) return null;
const root = el.closest('.mantine-Notification-root');
const message = root.querySelector('.mantine-Notification-description');
return { message: message ? message.textContent.trim() : '', style: root.getAttribute('style') || '' };
`;

const CLOSE_BUTTON = `
const el = [...document.querySelectorAll('.mantine-Notification-title')].find((t) => t.textContent.trim() === arguments[0]);
return el ? el.closest('.mantine-Notification-root').querySelector('button') : null;
`;

async function notification(driver, title) {
  return waitUntil(driver, () => driver.executeScript(NOTIFICATION, title), `no notification "${title}" appeared`);
}

describe('self-update in the desktop app', () => {
  let dir;
  let server;
  let mode = 'none';
  let releaseRest = null;
  const served = { manifests: 0, packages: 0, agents: new Set() };
  const packageBytes = { good: null, tampered: null };
  let signature;

  before(async () => {
    dir = await mkdtemp(path.join(os.tmpdir(), 'update-e2e-'));
    const tls = await makeCertificates(dir);
    packageBytes.good = standInInstaller(dir);
    const packageFile = path.join(dir, 'package.exe');
    await writeFile(packageFile, packageBytes.good);
    run('minisign', [
      '-S',
      '-s',
      build.secretKey,
      '-m',
      packageFile,
      '-x',
      `${packageFile}.minisig`,
      '-t',
      'e2e release',
    ]);
    signature = Buffer.from(await readFile(`${packageFile}.minisig`)).toString('base64');
    packageBytes.tampered = Buffer.from(packageBytes.good);
    packageBytes.tampered[packageBytes.tampered.length - 100] ^= 0x01;

    server = https.createServer(tls, (req, res) => {
      served.agents.add(req.headers['user-agent']);
      if (req.url === '/latest.json') {
        served.manifests += 1;
        if (mode === 'none') {
          res.writeHead(204).end();
          return;
        }
        const base = `https://localhost:${build.port}`;
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(
          JSON.stringify({
            version: 'v0.1.2',
            notes: 'A newer release',
            pub_date: '2026-12-01T10:00:00Z',
            platforms: { 'windows-x86_64-nsis': { url: `${base}/package.exe`, signature } },
          }),
        );
        return;
      }
      if (req.url === '/package.exe') {
        served.packages += 1;
        const bytes = mode === 'tampered' ? packageBytes.tampered : packageBytes.good;
        res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length });
        // The first piece, then the rest once the flow has seen the download start.
        res.write(bytes.subarray(0, 16 * 1024));
        (releaseRest ?? Promise.resolve()).then(() => res.end(bytes.subarray(16 * 1024)));
        return;
      }
      res.writeHead(404).end();
    });
    await new Promise((resolve, reject) => server.once('error', reject).listen(build.port, '127.0.0.1', resolve));
  });

  after(async () => {
    await new Promise((resolve) => server?.close(resolve));
  });

  it('with nothing newer on the server, the app says it is up to date', async () => {
    mode = 'none';
    const app = await wrapper(dir);
    const { driver, quit } = await openDesktop('update-none', { binary: app.binary });
    try {
      assert.equal(await answerDialog(driver, true), 'Updater started');
      const shown = await notification(driver, 'Brimhale OS is up to date');
      assert.equal(shown.message, 'You are running the latest version.');
      await screenshot(driver, 'desktop-update-1-up-to-date');
      assert.equal(served.manifests, 1);
      assert.equal(served.packages, 0);
      assert.ok(
        [...served.agents].every((agent) => /updater/i.test(agent)),
        [...served.agents].join(', '),
      );
    } finally {
      await quit();
    }
  });

  it('a package that does not match its signature is refused in red, and the app keeps running', async () => {
    mode = 'tampered';
    releaseRest = null;
    const app = await wrapper(dir);
    const { driver, quit } = await openDesktop('update-tampered', { binary: app.binary });
    try {
      assert.equal(await answerDialog(driver, true), 'Updater started');
      assert.equal(
        (await notification(driver, 'Update available')).message,
        'Version 0.1.2 is available. Downloading...',
      );
      // Four notifications are shown at most: the red one waits behind them
      // until the user closes one.
      await notification(driver, 'Update downloaded');
      await (
        await waitUntil(driver, () => driver.executeScript(CLOSE_BUTTON, 'Checking for updates'), 'no close button')
      ).click();
      const failed = await notification(driver, 'Update check failed');
      assert.equal(failed.message, 'The signature verification failed');
      assert.match(failed.style, /red/);
      await screenshot(driver, 'desktop-update-2-tampered');
      // Still there a while later, and nothing was handed over.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(await driver.executeScript('return document.title.length > 0;'), true);
      assert.equal(existsSync(path.join(app.dir, 'app-status.txt')), false);
      assert.equal(existsSync(path.join(dir, 'installer-arguments.txt')), false);
    } finally {
      await quit();
    }
  });

  it('a newer signed release is downloaded and handed to its installer, and the app exits with 0', async () => {
    mode = 'release';
    let release;
    releaseRest = new Promise((resolve) => {
      release = resolve;
    });
    const app = await wrapper(dir);
    const { driver, quit } = await openDesktop('update-release', { binary: app.binary });
    try {
      assert.equal(await answerDialog(driver, true), 'Updater started');
      assert.equal(
        (await notification(driver, 'Update available')).message,
        'Version 0.1.2 is available. Downloading...',
      );
      const downloading = await notification(driver, 'Downloading update');
      assert.equal(downloading.message, `Downloading ${packageBytes.good.length} bytes...`);
      await screenshot(driver, 'desktop-update-3-downloading');
      release();
      const status = path.join(app.dir, 'app-status.txt');
      await waitFor(() => existsSync(status), 'the app did not end after the download');
      assert.equal((await readFile(status, 'utf8')).trim(), '0');
      const appArguments = await lines(path.join(app.dir, 'app-arguments.txt'));
      assert.deepEqual(await lines(path.join(dir, 'installer-arguments.txt')), [
        '/P',
        '/R',
        '/UPDATE',
        '/ARGS',
        ...appArguments,
      ]);
      // The installer outlives the app.
      await waitFor(() => existsSync(path.join(dir, 'installer-after-app.txt')), 'the installer did not go on');
      assert.equal(existsSync(path.join(dir, 'installer-finished.txt')), false);
    } finally {
      release?.();
      await quit();
    }
  });
});

async function waitFor(condition, message, timeoutMs = WAIT_MS) {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(message);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
