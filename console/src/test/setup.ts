import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { File as RuntimeFile } from 'node:buffer';
import { server } from './server';

// jsdom lacks the layout and media interfaces that the UI library's
// components call while they mount.
if (!window.matchMedia) {
  Object.defineProperty(window, 'matchMedia', {
    writable: true,
    configurable: true,
    value: (query: string): MediaQueryList => ({
      matches: false,
      media: query,
      onchange: null,
      addListener: () => {},
      removeListener: () => {},
      addEventListener: () => {},
      removeEventListener: () => {},
      dispatchEvent: () => false,
    }),
  });
}

class NoopResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
if (!('ResizeObserver' in window)) {
  Object.defineProperty(window, 'ResizeObserver', { writable: true, configurable: true, value: NoopResizeObserver });
}
if (!Element.prototype.scrollIntoView) {
  Element.prototype.scrollIntoView = () => {};
}

// jsdom's FormData and File are not the ones the runtime's fetch can send, so
// multipart bodies in tests are built with the runtime's own classes.
const runtimeForm = await new Request('http://localhost/', { method: 'POST', body: new URLSearchParams('a=1') }).formData();
Object.defineProperty(globalThis, 'FormData', { writable: true, configurable: true, value: runtimeForm.constructor });
Object.defineProperty(globalThis, 'File', { writable: true, configurable: true, value: RuntimeFile });

beforeAll(() => server.listen({ onUnhandledRequest: 'error' }));
afterEach(() => {
  cleanup();
  server.resetHandlers();
  window.localStorage.clear();
});
afterAll(() => server.close());
