// Prints the brotli sizes of the built script and style sheet, each against
// its budget, and fails the build when either is over: the shell embeds
// these files compressed, so these are the figures that ship.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

// For the whole console. A page that would break them picks lighter
// components before a budget moves.
const BUDGETS = { js: 195_000, css: 23_500 };

function brotliSize(raw) {
  return brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  }).length;
}

const assets = new URL('../../dist/assets/', import.meta.url).pathname;
const bytes = (count) => count.toLocaleString('en-US').padStart(9);

let over = false;
const seen = new Set();
for (const name of readdirSync(assets).sort()) {
  const kind = name.match(/\.(js|css)$/)?.[1];
  if (!kind) continue;
  seen.add(kind);
  const raw = readFileSync(join(assets, name));
  const size = brotliSize(raw);
  const fits = size <= BUDGETS[kind];
  over ||= !fits;
  console.log(
    `brotli  ${name.padEnd(24)} ${bytes(raw.length)} B -> ${bytes(size)} B   budget ${bytes(BUDGETS[kind])} B  ${fits ? 'ok' : 'OVER'}`,
  );
}
for (const kind of Object.keys(BUDGETS)) {
  if (!seen.has(kind)) {
    console.error(`report-sizes: the build wrote no .${kind} file`);
    over = true;
  }
}
if (over) {
  console.error('report-sizes: the console is over its size budget');
  process.exit(1);
}
