// A private X server (1920x1080) with a window manager, so that the shell's
// maximized window really fills the screen.
import { createWriteStream } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { startProcess, stopProcess } from '../../lib/processes.mjs';

const execFileAsync = promisify(execFile);

async function until(what, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${what} within ${timeoutMs} ms`);
}

/**
 * Starts Xvfb on a free display and openbox on it, their logs named after
 * `name`; resolves with { display } (the DISPLAY value) and `stop()`.
 */
export async function startDisplay(workDir, logDir, name) {
  // Screens starting side by side can race for one display number: the
  // loser's window manager cannot open it and ends at once. Start afresh.
  for (let attempt = 1; ; attempt += 1) {
    const started = [];
    const stop = async () => {
      for (const child of started.reverse()) await stopProcess(child);
    };
    try {
      const display = await startXvfb(logDir, `${name}-${attempt}`, started);
      await startOpenbox(workDir, logDir, `${name}-${attempt}`, display, started);
      return { display, stop };
    } catch (error) {
      // Nothing of a screen that failed to start outlives it.
      await stop();
      if (!(error instanceof OpenboxEnded) || attempt === 3) throw error;
    }
  }
}

class OpenboxEnded extends Error {}

// Generous: a busy machine starts them slowly.
const START_MS = 20000;

async function startXvfb(logDir, name, started) {
  const xvfbLog = createWriteStream(path.join(logDir, `xvfb-${name}.log`));
  // Xvfb picks a free display number and writes it to descriptor 3.
  const xvfb = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  started.push(xvfb);
  xvfb.stderr.pipe(xvfbLog);
  let number = '';
  xvfb.stdio[3].on('data', (chunk) => {
    number += chunk.toString();
  });
  await until('Xvfb did not name its display', () => /\d+\n/.test(number) || xvfb.exitCode !== null, START_MS);
  if (xvfb.exitCode !== null)
    throw new Error(`Xvfb ended at start: ${await readFile(path.join(logDir, `xvfb-${name}.log`), 'utf8')}`);
  return `:${number.trim()}`;
}

async function startOpenbox(workDir, logDir, name, display, started) {
  const openboxLog = createWriteStream(path.join(logDir, `openbox-${name}.log`));
  const openbox = startProcess('openbox', [], {
    env: { ...process.env, DISPLAY: display, HOME: workDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  started.push(openbox);
  openbox.stdout.pipe(openboxLog);
  openbox.stderr.pipe(openboxLog);
  // The window manager owns the screen once it has set the supporting-WM hint.
  await until(
    'openbox did not take the screen',
    async () => {
      if (openbox.exitCode !== null) throw new OpenboxEnded(`openbox ended at start on ${display}`);
      try {
        const { stdout } = await execFileAsync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], {
          env: { ...process.env, DISPLAY: display },
        });
        return stdout.includes('window id');
      } catch {
        return false;
      }
    },
    START_MS,
  );
}
