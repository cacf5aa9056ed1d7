// Builds the console for one service instance: the API base is a build-time
// setting, so every instance the flows talk to needs its own build.
import { readdir, readFile } from 'node:fs/promises';
import { createWriteStream } from 'node:fs';
import path from 'node:path';
import { startProcess, exited } from './processes.mjs';

async function builtScripts(outDir) {
  const assets = path.join(outDir, 'assets');
  const names = (await readdir(assets)).filter((name) => name.endsWith('.js'));
  return Promise.all(names.map((name) => readFile(path.join(assets, name), 'utf8')));
}

export async function buildConsole({ consoleDir, outDir, apiBase, logFile }) {
  const log = createWriteStream(logFile);
  await new Promise((resolve, reject) => log.once('open', resolve).once('error', reject));
  // Each stack builds at the same time as the others, and an engineer may be
  // building the console too: the builds share nothing but the sources, so
  // Vite's one-build-per-project lock does not apply.
  const args = ['--no-install', 'vite', 'build', '--outDir', outDir, '--emptyOutDir', '--bypass-lock'];
  const child = startProcess('npx', args, {
    cwd: consoleDir,
    env: { ...process.env, VITE_API_BASE_URL: apiBase },
    stdio: ['ignore', log, log],
  });
  const code = await exited(child);
  log.end();
  if (code !== 0) {
    const text = await readFile(logFile, 'utf8').catch(() => '');
    throw new Error(
      `the console build for ${apiBase} failed (${code}):\n${text.trimEnd().split('\n').slice(-30).join('\n')}`,
    );
  }
  // A build that ignored the variable would send every flow to port 4000,
  // where nothing of this run listens; say so plainly instead.
  const scripts = await builtScripts(outDir);
  if (!scripts.some((text) => text.includes(apiBase))) {
    throw new Error(
      `the console built into ${outDir} does not carry the API base ${apiBase}: VITE_API_BASE_URL was not taken`,
    );
  }
}
