import Module from 'node:module';
import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';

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

// Syntax rules only, without type information: the type checker is tsc's job.
export default tseslint.config(
  { ignores: ['node_modules/', '../dist/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['*.{js,ts}', 'scripts/**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
);
