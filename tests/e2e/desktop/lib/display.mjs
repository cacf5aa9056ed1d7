// A private X server (1920x1080) with a window manager, so that the shell's
// maximized window really fills the screen.
import { createWriteStream } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { startProcess } from '../../lib/processes.mjs';

const execFileAsync = promisify(execFile);

async function until(what, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${what} within ${timeoutMs} ms`);
}

/** Starts Xvfb on a free display and openbox on it; resolves with the DISPLAY value. */
export async function startDisplay(workDir, logDir) {
  const xvfbLog = createWriteStream(path.join(logDir, 'xvfb.log'));
  // Xvfb picks a free display number and writes it to descriptor 3.
  const xvfb = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  xvfb.stderr.pipe(xvfbLog);
  let number = '';
  xvfb.stdio[3].on('data', (chunk) => {
    number += chunk.toString();
  });
  await until('Xvfb did not name its display', () => /\d+\n/.test(number) || xvfb.exitCode !== null, 10000);
  if (xvfb.exitCode !== null)
    throw new Error(`Xvfb ended at start: ${await readFile(path.join(logDir, 'xvfb.log'), 'utf8')}`);
  const display = `:${number.trim()}`;

  const openboxLog = createWriteStream(path.join(logDir, 'openbox.log'));
  const openbox = startProcess('openbox', [], {
    env: { ...process.env, DISPLAY: display, HOME: workDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  openbox.stdout.pipe(openboxLog);
  openbox.stderr.pipe(openboxLog);
  // The window manager owns the screen once it has set the supporting-WM hint.
  await until(
    'openbox did not take the screen',
    async () => {
      try {
        const { stdout } = await execFileAsync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], {
          env: { ...process.env, DISPLAY: display },
        });
        return stdout.includes('window id');
      } catch {
        return false;
      }
    },
    10000,
  );
  return display;
}
