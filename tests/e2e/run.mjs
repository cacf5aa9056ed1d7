#!/usr/bin/env node
// End-to-end run: starts the REST service (one instance per stack below) on
// free loopback ports with fresh data folders, builds the console against
// each, serves the builds, runs the flows in flows/ in Debian's Chromium and
// stops everything it started, whatever happens.
//
//   node run.mjs --service <brimhale-service> [--testkit <brimhale-testkit>]
//                [--console <console sources>] [--keep] [flow ...]
//
// A flow is a file flows/<name>.test.mjs; naming flows runs only those (a
// flow of pending/ runs only when named).
import { parseArgs } from 'node:util';
import { mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './lib/ports.mjs';
import { startService, API_PREFIX } from './lib/service.mjs';
import { startProxy } from './lib/proxy.mjs';
import { buildConsole } from './lib/console-build.mjs';
import { startStaticServer } from './lib/static-server.mjs';
import { startProcess, exited, stopAllProcesses, killProcessesMentioning } from './lib/processes.mjs';
import { CHROMIUM } from './lib/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');

// One stack is a service instance with its own settings, the console built
// against it and the static server that serves that build. A run starts only
// the stacks that its flows name.
const STACKS = {
  main: {},
  // Access tokens that expire almost at once, for the renewal flow.
  short: { BRIMHALE_ACCESS_TOKEN_TTL: '2' },
  // Behind Debian's nginx with the repository's site file, over TLS.
  proxied: { proxy: true, BRIMHALE_TRUSTED_PROXIES: '127.0.0.1' },
  // A property's settings are one record that every flow of a stack shares;
  // the settings flow saves them and reads them back on a service of its own.
  settings: {},
  // The rooms flow picks its room types from a list; other flows' room types
  // with 200-letter names make that list tall enough to hide the option it picks.
  rooms: {},
  // The width pass seeds names of 200 letters into every list it reads.
  widths: {},
};

const { values: options, positionals: wanted } = parseArgs({
  allowPositionals: true,
  options: {
    service: { type: 'string' },
    testkit: { type: 'string' },
    console: { type: 'string', default: path.join(repo, 'console') },
    keep: { type: 'boolean', default: false },
  },
});

const log = (line) => console.log(`e2e: ${line}`);
const cleanups = [];
let tmpRoot = null;
let cleaning = null;

function cleanUp() {
  cleaning ??= (async () => {
    await stopAllProcesses();
    for (const step of cleanups.reverse()) {
      await step().catch((error) => log(`clean-up step failed: ${error.message}`));
    }
    if (tmpRoot) {
      const left = killProcessesMentioning(tmpRoot);
      if (left > 0) log(`killed ${left} leftover process(es) of this run`);
      if (options.keep) log(`kept ${tmpRoot}`);
      else await rm(tmpRoot, { recursive: true, force: true });
    }
  })();
  return cleaning;
}

for (const [signal, code] of [
  ['SIGINT', 130],
  ['SIGTERM', 143],
]) {
  process.on(signal, () => {
    log(`${signal}: stopping everything`);
    cleanUp().finally(() => process.exit(code));
  });
}

async function flowFiles(folder) {
  const dir = path.join(here, folder);
  const files = existsSync(dir) ? (await readdir(dir)).filter((name) => name.endsWith('.test.mjs')).sort() : [];
  return files.map((file) => ({ name: file.slice(0, -'.test.mjs'.length), file: path.join(dir, file) }));
}

// Every flow of flows/ by default; named flows may also come from pending/.
async function selectFlows() {
  const active = await flowFiles('flows');
  if (wanted.length === 0) return active.map((flow) => flow.file);
  const known = [...active, ...(await flowFiles('pending'))];
  return wanted.map((name) => {
    const flow = known.find((candidate) => candidate.name === name);
    if (!flow) throw new Error(`no such flow: ${name} (flows: ${known.map((each) => each.name).join(', ')})`);
    return flow.file;
  });
}

// A flow file names its stacks as stack('<name>'); one that names none gets
// the main stack.
async function stacksNamedBy(files) {
  const names = new Set();
  for (const file of files) {
    const named = [...(await readFile(file, 'utf8')).matchAll(/\bstack\('([\w-]+)'\)/g)].map((match) => match[1]);
    for (const name of named.length > 0 ? named : ['main']) names.add(name);
  }
  const unknown = [...names].filter((name) => !(name in STACKS));
  if (unknown.length > 0) throw new Error(`flows name unknown stacks: ${unknown.join(', ')}`);
  return [...names].sort();
}

async function startStack(name, { proxy = false, ...settings }, admin, outputDir) {
  const dir = path.join(tmpRoot, name);
  const dataDir = path.join(dir, 'data');
  const distDir = path.join(dir, 'console-dist');
  await mkdir(dataDir, { recursive: true });
  // The server comes first: the service must admit its origin.
  const site = await startStaticServer(distDir);
  cleanups.push(site.close);
  const port = await freePort();
  // A proxied stack is addressed through nginx, whose port is known first.
  const proxyPort = proxy ? await freePort() : null;
  const publicOrigin = proxy ? `https://127.0.0.1:${proxyPort}` : `http://127.0.0.1:${port}`;
  const service = await startService({
    binary: options.service,
    port,
    logFile: path.join(outputDir, `service-${name}.log`),
    settings: {
      BRIMHALE_DATA_DIR: dataDir,
      // Uploaded images are addressed under this base, so it is this instance.
      BRIMHALE_PUBLIC_URL: publicOrigin,
      BRIMHALE_ADMIN_EMAIL: admin.email,
      BRIMHALE_ADMIN_PASSWORD: admin.password,
      BRIMHALE_ALLOWED_ORIGINS: site.origin,
      BRIMHALE_CONSOLE_URL: site.origin,
      ...settings,
    },
  });
  cleanups.push(service.stop);
  let apiBase = service.apiBase;
  if (proxy) {
    const nginx = await startProxy({ dir: path.join(dir, 'nginx'), servicePort: port, port: proxyPort });
    cleanups.push(nginx.stop);
    apiBase = `${nginx.origin}${API_PREFIX}`;
  }
  log(`stack ${name}: service ${service.origin}, console ${site.origin}${proxy ? `, through ${apiBase}` : ''}`);
  await buildConsole({
    consoleDir: options.console,
    outDir: distDir,
    apiBase,
    logFile: path.join(outputDir, `console-build-${name}.log`),
  });
  return { consoleUrl: site.origin, apiBase, dataDir, selfSignedTls: proxy };
}

async function main() {
  if (!options.service) throw new Error('--service <path of brimhale-service> is required');
  const testkit = options.testkit ?? path.join(path.dirname(options.service), 'brimhale-testkit');
  for (const [what, file] of [
    ['service', options.service],
    ['test tool', testkit],
  ]) {
    if (!existsSync(file)) throw new Error(`the ${what} is not built: ${file} is missing (make service)`);
  }
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing: install Debian's chromium (make deps)`);
  const flows = await selectFlows();

  const runId = new Date().toISOString().replace(/[:.]/g, '-');
  const outputDir = path.join(here, 'output', runId);
  await mkdir(outputDir, { recursive: true });
  tmpRoot = await mkdtemp(path.join(os.tmpdir(), 'brimhale-e2e-'));
  const browserTmp = path.join(tmpRoot, 'tmp');
  await mkdir(browserTmp);
  log(`screenshots and logs: ${outputDir}`);

  const admin = { email: 'superadmin@e2e.brimhale.test', password: `E2e-${randomBytes(12).toString('hex')}` };
  const started = Date.now();
  const entries = await Promise.all(
    (await stacksNamedBy(flows)).map(async (name) => [name, await startStack(name, STACKS[name], admin, outputDir)]),
  );
  log(`ready in ${((Date.now() - started) / 1000).toFixed(1)} s; running ${flows.length} flow file(s)`);

  const runEnv = { outputDir, testkit, admin, stacks: Object.fromEntries(entries) };
  const runner = startProcess(
    process.execPath,
    ['--test', '--test-reporter=spec', '--test-concurrency=2', '--test-timeout=180000', ...flows],
    {
      cwd: here,
      // Browsers put their temporary profiles under TMPDIR, inside this run's folder.
      env: { ...process.env, TMPDIR: browserTmp, BRIMHALE_E2E_RUN: JSON.stringify(runEnv) },
      stdio: 'inherit',
    },
  );
  const code = await exited(runner);
  log(`screenshots and logs: ${outputDir}`);
  return code === 0 ? 0 : 1;
}

let exitCode = 1;
try {
  exitCode = await main();
} catch (error) {
  console.error(`e2e: ${error.message}`);
} finally {
  await cleanUp();
}
process.exit(exitCode);
