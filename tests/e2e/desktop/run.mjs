#!/usr/bin/env node
// The desktop run: the console as the app ships it, inside the shell's test
// build, driven through WebKitWebDriver. Everything runs in private network
// and process namespaces: the shipped console calls the service on
// localhost:4000, which is then this run's own, and whatever the run started
// ends with it, also when it fails or is killed.
//
//   node desktop/run.mjs --service <brimhale-service> --shell <brimhale-os-automation>
//                        [--testkit <brimhale-testkit>] [--keep] [flow ...]
//
// A flow is a file desktop/flows/<name>.test.mjs; naming flows runs only those.
import { parseArgs } from 'node:util';
import { spawn, execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readdir, rm } from 'node:fs/promises';
import { existsSync, readFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startService } from '../lib/service.mjs';
import { startProcess, exited, stopAllProcesses } from '../lib/processes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const e2eDir = path.resolve(here, '..');
const ISOLATED = 'BRIMHALE_DESKTOP_ISOLATED';
// The service address the shipped console is built for.
const SERVICE_PORT = 4000;

const log = (line) => console.log(`desktop: ${line}`);
let tmpRoot = null;

async function cleanUp() {
  await stopAllProcesses();
  if (!tmpRoot) return;
  if (options.keep) log(`kept ${tmpRoot}`);
  else await rm(tmpRoot, { recursive: true, force: true });
}

function insideOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// Outside the namespaces: start this script again inside them. unshare's
// child is PID 1 there; when it ends, the kernel ends every process left.
function isolate() {
  const args = ['--net', '--pid', '--fork', '--kill-child', '--mount-proc'];
  if (process.getuid() !== 0) args.push('--map-root-user');
  const child = spawn(
    'unshare',
    [...args, process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    {
      env: { ...process.env, [ISOLATED]: '1' },
      stdio: 'inherit',
    },
  );
  // unshare itself ignores SIGINT and SIGTERM: they go to the run inside,
  // which stops what it started; SIGKILL to unshare, a little later, ends
  // the namespace whatever is left.
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => {
      for (const pid of insideOf(child.pid)) process.kill(pid, signal);
      setTimeout(() => child.kill('SIGKILL'), 15000).unref();
    });
  }
  child.once('error', (error) => {
    console.error(`desktop: cannot start unshare: ${error.message}`);
    process.exit(1);
  });
  child.once('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
}

const { values: options, positionals: wanted } = parseArgs({
  allowPositionals: true,
  options: {
    service: { type: 'string' },
    shell: { type: 'string' },
    testkit: { type: 'string' },
    keep: { type: 'boolean', default: false },
  },
});

async function selectFlows() {
  const dir = path.join(here, 'flows');
  const all = (await readdir(dir))
    .filter((name) => name.endsWith('.test.mjs'))
    .sort()
    .map((file) => ({ name: file.slice(0, -'.test.mjs'.length), file: path.join(dir, file) }));
  if (wanted.length === 0) return all.map((flow) => flow.file);
  return wanted.map((name) => {
    const flow = all.find((candidate) => candidate.name === name);
    if (!flow) throw new Error(`no such desktop flow: ${name} (flows: ${all.map((each) => each.name).join(', ')})`);
    return flow.file;
  });
}

async function main() {
  for (const [what, file] of [
    ['--service', options.service],
    ['--shell', options.shell],
  ]) {
    if (!file) throw new Error(`${what} <path> is required`);
  }
  const testkit = options.testkit ?? path.join(path.dirname(options.service), 'brimhale-testkit');
  for (const [what, file] of [
    ['service', options.service],
    ['test tool', testkit],
    ['shell test build', options.shell],
  ]) {
    if (!existsSync(file)) throw new Error(`the ${what} is not built: ${file} is missing`);
  }
  const flows = await selectFlows();
  // A fresh network namespace has its loopback down.
  execFileSync('ip', ['link', 'set', 'lo', 'up']);

  const runId = `${new Date().toISOString().replace(/[:.]/g, '-')}-desktop`;
  const outputDir = path.join(e2eDir, 'output', runId);
  const logDir = path.join(outputDir, 'logs');
  await mkdir(logDir, { recursive: true });
  tmpRoot = await mkdtemp(path.join(os.tmpdir(), 'brimhale-desktop-'));
  log(`screenshots and logs: ${outputDir}`);
  try {
    const started = Date.now();
    const dataDir = path.join(tmpRoot, 'data');
    await mkdir(dataDir);
    const admin = { email: 'superadmin@e2e.brimhale.test', password: `E2e-${randomBytes(12).toString('hex')}` };
    // The shipped defaults otherwise: origins, media address, listen address.
    const service = await startService({
      binary: options.service,
      port: SERVICE_PORT,
      logFile: path.join(logDir, 'service.log'),
      settings: {
        BRIMHALE_DATA_DIR: dataDir,
        BRIMHALE_ADMIN_EMAIL: admin.email,
        BRIMHALE_ADMIN_PASSWORD: admin.password,
      },
    });
    log(
      `service ${service.origin}; ready in ${((Date.now() - started) / 1000).toFixed(1)} s; ` +
        `running ${flows.length} flow file(s)`,
    );

    const runEnv = {
      outputDir,
      testkit,
      admin,
      stacks: { main: { consoleUrl: 'brimhale://localhost', apiBase: service.apiBase, dataDir } },
      desktop: { shell: path.resolve(options.shell), profilesDir: path.join(tmpRoot, 'profiles'), logDir },
    };
    const runner = startProcess(
      process.execPath,
      ['--test', '--test-reporter=spec', '--test-concurrency=2', '--test-timeout=300000', ...flows],
      {
        cwd: e2eDir,
        // The app's pages format with the language of the desktop session
        // (a build machine's is often C, which groups no digits): an English
        // one, as Chromium's flows run.
        env: { ...process.env, LANG: 'en_US.UTF-8', TMPDIR: tmpRoot, BRIMHALE_E2E_RUN: JSON.stringify(runEnv) },
        stdio: 'inherit',
      },
    );
    const code = await exited(runner);
    log(`screenshots and logs: ${outputDir}`);
    return code === 0 ? 0 : 1;
  } finally {
    await cleanUp();
  }
}

if (process.env[ISOLATED] !== '1') {
  isolate();
} else {
  for (const [signal, code] of [
    ['SIGINT', 130],
    ['SIGTERM', 143],
  ]) {
    process.on(signal, () => {
      log(`${signal}: stopping everything`);
      cleanUp().finally(() => process.exit(code));
    });
  }
  let exitCode = 1;
  try {
    exitCode = await main();
  } catch (error) {
    console.error(`desktop: ${error.message}`);
  }
  process.exit(exitCode);
}
