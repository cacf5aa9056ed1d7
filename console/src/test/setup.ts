import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { File as RuntimeFile } from 'node:buffer';
import { inject } from 'vitest';
import { connectTokenStore } from '../api/client';
import { authTokenStore } from '../auth/useAuthStore';
import { signOut } from './inventory';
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
// Forms read from the page (React reads them on submit) are copied over from
// jsdom's own FormData, which a later file of the same worker finds kept on ours.
const runtimeForm = await new Request('http://localhost/', {
  method: 'POST',
  body: new URLSearchParams('a=1'),
}).formData();
const RuntimeFormData = runtimeForm.constructor as typeof FormData;
const PageFormData: typeof FormData = (globalThis.FormData as { page?: typeof FormData }).page ?? globalThis.FormData;
class TestFormData extends RuntimeFormData {
  static page = PageFormData;
  constructor(form?: HTMLFormElement, submitter?: HTMLElement | null) {
    super();
    if (form) {
      for (const [name, value] of new PageFormData(form, submitter).entries()) this.append(name, value);
    }
  }
}
Object.defineProperty(globalThis, 'FormData', { writable: true, configurable: true, value: TestFormData });
Object.defineProperty(globalThis, 'File', { writable: true, configurable: true, value: RuntimeFile });

// The machine is shared with native builds; waiting for the page must not
// turn a slow moment into a failure. The one figure is the config's.
declare module 'vitest' {
  export interface ProvidedContext {
    pageWaitMs: number;
  }
}
configure({ asyncUtilTimeout: inject('pageWaitMs') });

// As at start-up: the client reads and renews the tokens of the sign-in store.
connectTokenStore(authTokenStore);

beforeAll(() => {
  // Files share their worker's page and modules: each starts signed out with
  // nothing stored, as the console does on a fresh machine.
  signOut();
  window.localStorage.clear();
  server.listen({ onUnhandledRequest: 'error' });
});
afterEach(() => {
  cleanup();
  server.resetHandlers();
  window.localStorage.clear();
});
afterAll(() => server.close());
