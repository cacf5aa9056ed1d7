// The UI library's style sheets the console needs: one per component that
// src/ imports, and one per component those import in turn. The console
// imports them one by one (src/mantine.css) instead of the library's whole
// sheet; the test beside this file holds that list to what this computes.
//
//   node scripts/mantine-sheets.mjs   prints the import block for src/mantine.css
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const consoleDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const mantineDir = join(consoleDir, 'node_modules/@mantine');

// Packages that ship style sheets. Core has one per component; the others
// ship one each, needed as soon as anything of theirs is used.
const STYLED_PACKAGES = ['core', 'dates', 'notifications'];

// The core sheets every page needs whatever it renders. The theme's CSS
// variables are written by the provider, so their sheet is left out.
export const BASE_SHEETS = ['baseline', 'global'];

const importPattern = /(?:^|\n)\s*(?:import|export)\s+(?:type\s+)?([\s\S]*?)\s*from\s*['"]([^'"]+)['"]/g;
const bareImportPattern = /(?:^|\n)\s*import\s*['"]([^'"]+)['"]/g;

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) && !path.includes(`${join('src', 'test')}`)
      ? [path]
      : [];
  });
}

// The value names in an import clause "{ A, type B, C as D }"; none for a
// type-only import.
function importedNames(clause) {
  const braces = clause.match(/\{([\s\S]*)\}/);
  if (!braces) return [];
  return braces[1]
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part && !part.startsWith('type '))
    .map((part) => part.split(/\s+as\s+/)[0].trim());
}

// What the console's own code imports from each styled package, by package.
export function usedNames(srcDir = join(consoleDir, 'src')) {
  const used = Object.fromEntries(STYLED_PACKAGES.map((name) => [name, new Set()]));
  for (const file of sourceFiles(srcDir)) {
    const text = readFileSync(file, 'utf8');
    for (const [whole, clause, from] of text.matchAll(importPattern)) {
      const pkg = from.match(/^@mantine\/([a-z]+)$/)?.[1];
      if (!pkg || !used[pkg] || /^\s*(?:import|export)\s+type\s/.test(whole)) continue;
      for (const name of importedNames(clause)) used[pkg].add(name);
    }
  }
  return used;
}

// Which file of a package's module build defines each exported name; null
// for a name passed on from another package, which brings no sheet.
function exportMap(pkg) {
  const index = join(mantineDir, pkg, 'esm/index.mjs');
  const map = new Map();
  for (const [, clause, from] of readFileSync(index, 'utf8').matchAll(importPattern)) {
    const file = from.startsWith('.') ? resolve(dirname(index), from) : null;
    for (const name of importedNames(clause)) map.set(name, file);
  }
  return map;
}

// Walks the module files reachable from `roots`; returns the component
// sheets they use and the core names they import from outside.
function walk(roots) {
  const seen = new Set();
  const sheets = new Set();
  const coreNames = new Set();
  const queue = [...roots];
  while (queue.length) {
    const file = queue.pop();
    if (seen.has(file)) continue;
    seen.add(file);
    const cssModule = file.match(/([A-Za-z]+)\.module\.css\.mjs$/);
    if (cssModule) sheets.add(cssModule[1]);
    const text = readFileSync(file, 'utf8');
    for (const [, clause, from] of text.matchAll(importPattern)) {
      if (from.startsWith('.')) queue.push(resolve(dirname(file), from));
      else if (from === '@mantine/core') for (const name of importedNames(clause)) coreNames.add(name);
    }
    for (const [, from] of text.matchAll(bareImportPattern)) {
      if (from.startsWith('.')) queue.push(resolve(dirname(file), from));
    }
  }
  return { sheets, coreNames };
}

// The sheets of the core package in the order of the library's whole sheet,
// which is the order its rules were written to cascade in.
function coreSheetOrder() {
  const whole = readFileSync(join(mantineDir, 'core/styles.css'), 'utf8');
  const dir = join(mantineDir, 'core/styles');
  const position = new Map();
  for (const name of readdirSync(dir)) {
    if (!name.endsWith('.css') || name.endsWith('.layer.css')) continue;
    const firstClass = readFileSync(join(dir, name), 'utf8').match(/\.m_[0-9a-f]+/)?.[0];
    position.set(name.slice(0, -'.css'.length), firstClass ? whole.indexOf(firstClass) : -1);
  }
  return position;
}

function resolveNames(pkg, names) {
  const exports = exportMap(pkg);
  return [...names].flatMap((name) => {
    const file = exports.get(name);
    if (file === undefined) throw new Error(`@mantine/${pkg} exports no ${name}`);
    return file ? [file] : [];
  });
}

// The sheets to import, as paths below node_modules, in cascade order.
export function requiredSheets(used = usedNames()) {
  const packageSheets = [];
  const coreRoots = new Set(used.core);
  for (const pkg of STYLED_PACKAGES.filter((name) => name !== 'core')) {
    if (used[pkg].size === 0) continue;
    packageSheets.push(`@mantine/${pkg}/styles.layer.css`);
    for (const name of walk(resolveNames(pkg, used[pkg])).coreNames) coreRoots.add(name);
  }
  const { sheets } = walk(resolveNames('core', coreRoots));
  const order = coreSheetOrder();
  for (const name of sheets) if (!order.has(name)) throw new Error(`@mantine/core has no sheet ${name}.css`);
  const core = [...BASE_SHEETS, ...[...sheets].sort((a, b) => order.get(a) - order.get(b))];
  return [...core.map((name) => `@mantine/core/styles/${name}.layer.css`), ...packageSheets];
}

// The sheets a CSS file imports from the library, in its order.
export function importedSheets(cssFile) {
  const text = readFileSync(cssFile, 'utf8');
  return [...text.matchAll(/@import\s+['"](@mantine\/[^'"]+)['"]/g)].map((match) => match[1]);
}

export const mantineCss = join(consoleDir, 'src/mantine.css');

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  console.log(`/* ${relative(consoleDir, mantineCss)} */`);
  for (const sheet of requiredSheets()) console.log(`@import '${sheet}';`);
}
