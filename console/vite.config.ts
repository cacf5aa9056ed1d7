import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { defaultExclude } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// Calendar days, as shown and as the rate-plan dialog sends them, and the
// report's month must hold on both sides of Greenwich, so those suites run
// again under one zone west and one zone east of it. The main run has a fixed
// zone of its own, so no result depends on the machine's.
const zoneSensitive = [
  'src/shared/formatDate.test.ts',
  'src/pricing/NewRatePlanModal.test.tsx',
  'src/pricing/PricingPage.test.tsx',
  'src/bookings/dates.test.ts',
  'src/reports/range.test.ts',
];
const source = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// Test files share their worker's modules and page: each file in a fresh
// process paid for loading jsdom, Mantine and the console again and for a
// first render on cold code, seconds of CPU that a busy machine stretched past
// the wait for the first page. A file that mocks a module or resets the
// registry needs a module graph of its own, so those run isolated.
const ownModules = readdirSync(source('./src'), { recursive: true, encoding: 'utf8' })
  .filter((file) => /\.test\.tsx?$/.test(file))
  .map((file) => `src/${file}`)
  .filter((file) => /\bvi\.(mock|doMock|resetModules)\(/.test(readFileSync(source(`./${file}`), 'utf8')));

const zones = [
  { name: 'west-of-greenwich', TZ: 'America/Los_Angeles', TZ_SIDE: 'west' },
  { name: 'east-of-greenwich', TZ: 'Pacific/Kiritimati', TZ_SIDE: 'east' },
];

// Menu prices follow the platform's number format and every other figure the
// en-KE one, so both suites run again in a German locale, where the two part.
// Every run names its locale, so none takes the machine's.
const localeSensitive = ['src/menu/api.test.ts', 'src/shared/formatNumber.test.ts'];
const english = { LC_ALL: 'en_US.UTF-8' };

// How long a test waits for what the page should show (the setup hands it to
// the testing library), sized for a machine the suite shares with native
// builds and other suites: beside 32 busy processes on 8 cores a first render
// takes minutes. One figure for the whole suite; a test takes at most a few
// such waits.
const PAGE_WAIT_MS = 300_000;

// The shell embeds exactly one page, one script and one style sheet, so the
// build must not split code or emit any other file.
export default defineConfig(({ command }) => ({
  plugins: [react(), tailwindcss()],
  publicDir: false,
  resolve: {
    alias: [
      // NumberInput's formatting package is most of its weight; the console
      // uses none of its formats, so a small stand-in takes its place, in the
      // tests as in the shipped script.
      { find: /^react-number-format$/, replacement: source('./src/shared/numericFormat.tsx') },
      // Likewise Modal's scroll lock, of which the console needs only the lock.
      { find: /^react-remove-scroll$/, replacement: source('./src/shared/removeScroll.tsx') },
      // The router's export map hands every bundler its development build,
      // warnings and all; the shipped script takes the production one.
      ...(command === 'build'
        ? [
            {
              find: /^react-router$/,
              replacement: source('./node_modules/react-router/dist/production/index.mjs'),
            },
          ]
        : []),
    ],
  },
  build: {
    // Built aside, then moved into ../dist (the folder the shell embeds) file
    // by file, so that unchanged files keep their times: scripts/publish-dist.mjs.
    outDir: '../build/console-dist',
    target: 'esnext',
    minify: 'terser',
    terserOptions: { ecma: 2020, module: true, compress: { passes: 3 } },
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    // One script by design; its shipped (brotli) size is printed after the build.
    chunkSizeWarningLimit: 2048,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  server: { port: 5173, strictPort: true },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    css: false,
    testTimeout: 4 * PAGE_WAIT_MS,
    hookTimeout: PAGE_WAIT_MS,
    provide: { pageWaitMs: PAGE_WAIT_MS },
    // Through Vite, so that the aliases above reach Mantine's own imports.
    server: { deps: { inline: [/@mantine\//] } },
    isolate: false,
    // A worker must start (jsdom loaded) within the runner's fixed minute;
    // on a loaded machine workers starting on every core did not, half of
    // them did.
    maxWorkers: '50%',
    projects: [
      {
        extends: true,
        test: { name: 'console', exclude: [...defaultExclude, ...ownModules], env: { TZ: 'UTC', ...english } },
      },
      {
        extends: true,
        test: { name: 'console-own-modules', include: ownModules, isolate: true, env: { TZ: 'UTC', ...english } },
      },
      ...zones.map(({ name, ...env }) => ({
        extends: true as const,
        test: { name, include: zoneSensitive, env: { ...env, ...english } },
      })),
      {
        extends: true,
        test: { name: 'german-locale', include: localeSensitive, env: { TZ: 'UTC', LC_ALL: 'de_DE.UTF-8' } },
      },
    ],
  },
}));
