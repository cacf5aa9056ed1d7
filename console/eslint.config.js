import Module from 'node:module';
import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import importX from 'eslint-plugin-import-x';
import { createNodeResolver } from 'eslint-plugin-import-x/node-resolver';

// typescript-eslint reads the compiler's classic programmatic API, which the
// TypeScript 7 compiler that type-checks the console no longer ships. The
// linter alone gets a 5.x compiler, installed under the name
// typescript-for-lint; this process hands it out wherever "typescript" is
// required.
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return resolveFilename.call(this, request === 'typescript' ? 'typescript-for-lint' : request, ...rest);
};
const { default: tseslint } = await import('typescript-eslint');

// The direction of the console's imports: the foundation (client, sign-in,
// shared pieces) imports no resource; a resource imports no page that
// combines resources; bookings and payments import nothing of each other;
// and no folder reads another's query keys, only its hooks. Tests may reach
// the whole app (they render it with its theme), but bookings and payments
// stay apart there too.
const SRC = `${import.meta.dirname}/src`;
const FOUNDATION = ['api', 'auth', 'shared', 'updater'];
const RESOURCES = [
  'bookings',
  'payments',
  'staff',
  'rooms',
  'roomTypes',
  'pricing',
  'reports',
  'settings',
  'content',
  'menu',
];
const PAGES = ['frontDesk', 'dashboard', 'inHouse'];
const TOP = ['app', 'layout'];
const FOLDERS = [...FOUNDATION, ...RESOURCES, ...PAGES, ...TOP];
const under = (folders) => folders.map((folder) => `./${folder}`);
const apartZones = [
  { target: './bookings', from: './payments', message: 'Bookings and payments import nothing of each other.' },
  { target: './payments', from: './bookings', message: 'Bookings and payments import nothing of each other.' },
];
const directionZones = [
  ...apartZones,
  {
    target: under(FOUNDATION),
    from: under([...RESOURCES, ...PAGES, ...TOP]),
    message: 'Shared code imports no resource, page or start-up code.',
  },
  { target: under(RESOURCES), from: under([...PAGES, ...TOP]), message: 'A resource imports no page.' },
  ...FOLDERS.map((folder) => ({
    target: `./${folder}`,
    from: `./!(${folder})/keys.ts`,
    message: "Another folder's query keys are its own: refresh through its hooks.",
  })),
];

// Syntax rules only, without type information: the type checker is tsc's job.
export default tseslint.config(
  { ignores: ['node_modules/', '../dist/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks, 'import-x': importX },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })],
    },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Type-only imports count too: a cycle of types still ties two modules together.
      'import-x/no-cycle': ['error', { includeTypes: true }],
      'import-x/no-restricted-paths': ['error', { basePath: SRC, zones: directionZones }],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['src/**/*.test.{ts,tsx}', 'src/test/**'],
    rules: { 'import-x/no-restricted-paths': ['error', { basePath: SRC, zones: apartZones }] },
  },
  {
    files: ['*.{js,ts}', 'scripts/**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
);
