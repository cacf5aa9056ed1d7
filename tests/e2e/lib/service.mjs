// Starting the REST service for a run, and the test tool that seeds its data
// folder.
import { createWriteStream } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { startProcess, exited, stopProcess } from './processes.mjs';

const execFileAsync = promisify(execFile);

export const API_PREFIX = '/api/v1';

/** The environment without any BRIMHALE_ setting of the caller's, so a run never depends on the shell it came from. */
function cleanEnvironment() {
  return Object.fromEntries(Object.entries(process.env).filter(([key]) => !key.startsWith('BRIMHALE_')));
}

async function tail(file, lines = 20) {
  try {
    return (await readFile(file, 'utf8')).trimEnd().split('\n').slice(-lines).join('\n');
  } catch {
    return '(no log)';
  }
}

/** Resolves once anything at all answers HTTP on `origin`. */
async function waitUntilAnswering(origin, child, logFile, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let ended = false;
  exited(child).then(() => {
    ended = true;
  });
  while (Date.now() < deadline) {
    if (ended) {
      throw new Error(
        `the service ended before answering (exit ${child.exitCode ?? child.signalCode}); its log:\n${await tail(logFile)}`,
      );
    }
    try {
      await fetch(`${origin}${API_PREFIX}/`, { signal: AbortSignal.timeout(1000) });
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error(`the service did not answer on ${origin} within ${timeoutMs} ms; its log:\n${await tail(logFile)}`);
}

/**
 * Starts one service instance on `port` with `settings` (BRIMHALE_ variables)
 * and waits until it answers. Its standard output and error go to `logFile`.
 */
export async function startService({ binary, port, settings, logFile, timeoutMs = 20000 }) {
  const log = createWriteStream(logFile);
  await new Promise((resolve, reject) => log.once('open', resolve).once('error', reject));
  const child = startProcess(binary, [], {
    env: { ...cleanEnvironment(), BRIMHALE_LISTEN: `127.0.0.1:${port}`, ...settings },
    stdio: ['ignore', log, log],
  });
  await new Promise((resolve, reject) => child.once('spawn', resolve).once('error', reject));
  const origin = `http://127.0.0.1:${port}`;
  try {
    await waitUntilAnswering(origin, child, logFile, timeoutMs);
  } catch (error) {
    await stopProcess(child);
    throw error;
  }
  return {
    origin,
    apiBase: `${origin}${API_PREFIX}`,
    stop: async () => {
      await stopProcess(child);
      log.end();
    },
  };
}

/** Runs the test tool with `args` and answers its standard output, trimmed. */
export async function runTestkit(testkit, args) {
  try {
    const { stdout } = await execFileAsync(testkit, args, { env: cleanEnvironment(), timeout: 30000 });
    return stdout.trim();
  } catch (error) {
    throw new Error(`brimhale-testkit ${args[0]} failed: ${error.stderr?.trim() || error.message}`);
  }
}
