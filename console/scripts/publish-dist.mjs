// Moves a finished build into dist/ file by file: a file whose bytes did not
// change is left as it is, time included, and a file the build no longer
// makes is removed. The shell embeds dist/ and is rebuilt from the files'
// times, so a build of unchanged sources costs it nothing.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error('usage: publish-dist.mjs <build folder> <dist folder>');
  process.exit(2);
}

const filesUnder = (root) =>
  existsSync(root)
    ? readdirSync(root, { recursive: true, encoding: 'utf8' }).filter((name) => statSync(join(root, name)).isFile())
    : [];

const made = new Set(filesUnder(from));
if (!made.has('index.html')) {
  console.error(`publish-dist: ${from} holds no index.html`);
  process.exit(1);
}
for (const name of made) {
  const bytes = readFileSync(join(from, name));
  const target = join(to, name);
  if (existsSync(target) && readFileSync(target).equals(bytes)) continue;
  mkdirSync(dirname(target), { recursive: true });
  writeFileSync(target, bytes);
}
for (const name of filesUnder(to)) {
  if (!made.has(name)) rmSync(join(to, name));
}
// Folders left empty by a removal go too.
for (const name of readdirSync(to, { recursive: true, encoding: 'utf8' }).sort().reverse()) {
  const path = join(to, name);
  if (statSync(path).isDirectory() && readdirSync(path).length === 0) rmSync(path, { recursive: true });
}
console.log(`publish-dist: ${relative(process.cwd(), to) || to} holds the build`);
