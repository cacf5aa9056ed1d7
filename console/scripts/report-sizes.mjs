// Prints the brotli sizes of the built script and style sheet: the shell
// embeds these files compressed, so these are the figures that ship.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const assets = new URL('../../dist/assets/', import.meta.url).pathname;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

for (const name of readdirSync(assets).sort()) {
  if (!/\.(js|css)$/.test(name)) continue;
  const raw = readFileSync(join(assets, name));
  const compressed = brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  });
  console.log(`brotli  ${name.padEnd(24)} ${kib(raw.length).padStart(10)} -> ${kib(compressed.length).padStart(9)}`);
}
