import { act, renderHook } from '@testing-library/react';
import { makeToken } from '../test/tokens';
import { decodeJwtPayload } from './decodeJwtPayload';
import { usePropertyScope } from './usePropertyScope';
import { AUTH_STORAGE_KEY, useAuthStore } from './useAuthStore';

const LARKSPUR = 'b3ac1eab-5b2d-4e2a-9c1a-111111111111';
const WILLOWMERE = 'd7f2c9a4-8e31-4b7a-9f2e-222222222222';
const SIGNED_OUT = {
  accessToken: null,
  refreshToken: null,
  role: null,
  userPropertyId: null,
  selectedPropertyId: null,
};

// Restoring happens while the module is created, so each case loads it afresh.
async function freshStore() {
  vi.resetModules();
  return (await import('./useAuthStore')).useAuthStore;
}

function fields(state: ReturnType<typeof useAuthStore.getState>) {
  const { accessToken, refreshToken, role, userPropertyId, selectedPropertyId } = state;
  return { accessToken, refreshToken, role, userPropertyId, selectedPropertyId };
}

beforeEach(() => useAuthStore.setState(SIGNED_OUT));

describe('decodeJwtPayload', () => {
  it.each([
    [
      'an unpadded base64url payload',
      makeToken({ role: 'staff', name: 'Ñandú ~~?>' }),
      { role: 'staff', name: 'Ñandú ~~?>' },
    ],
    ['a padded payload', `h.${btoa('{"role":"admin"}')}.s`, { role: 'admin' }],
    ['a token with two segments only', `h.${btoa('{"a":1}')}`, { a: 1 }],
    ['one segment', 'abc', null],
    ['an empty text', '', null],
    ['null', null, null],
    ['a payload that is not JSON', `h.${btoa('not json')}.s`, null],
    ['a payload that is not base64', 'h.@@@@.s', null],
  ])('%s', (_name, token, expected) => {
    expect(decodeJwtPayload(token)).toEqual(expected);
  });
});

describe('stored form', () => {
  it('writes the five fields in order under version 0 after every change', () => {
    const token = makeToken({ role: 'admin', propertyId: LARKSPUR });
    useAuthStore.getState().setTokens(token, 'r1');
    expect(window.localStorage.getItem(AUTH_STORAGE_KEY)).toBe(
      `{"state":{"accessToken":"${token}","refreshToken":"r1","role":"admin","userPropertyId":"${LARKSPUR}","selectedPropertyId":"${LARKSPUR}"},"version":0}`,
    );
    useAuthStore.getState().logout();
    expect(window.localStorage.getItem(AUTH_STORAGE_KEY)).toBe(
      `{"state":{"accessToken":null,"refreshToken":null,"role":null,"userPropertyId":null,"selectedPropertyId":"${LARKSPUR}"},"version":0}`,
    );
  });
});

describe('restoring at start', () => {
  const stored = (state: unknown, version: unknown = 0) => JSON.stringify({ state, version });
  const full = {
    accessToken: 'a',
    refreshToken: 'r',
    role: 'superadmin',
    userPropertyId: null,
    selectedPropertyId: WILLOWMERE,
  };

  it.each([
    ['no entry', null, SIGNED_OUT],
    ['an entry that is not JSON', '{"state":', SIGNED_OUT],
    ['version 1', stored(full, 1), SIGNED_OUT],
    ['version 0', stored(full), full],
    ['a version that is not a number', stored(full, '1'), full],
    [
      'a partial state',
      stored({ accessToken: 'a', role: 'staff' }),
      { ...SIGNED_OUT, accessToken: 'a', role: 'staff' },
    ],
    [
      'fields of the wrong kind',
      stored({ accessToken: 5, role: 'admin', setTokens: 'x' }),
      { ...SIGNED_OUT, role: 'admin' },
    ],
    ['a state that is not a record', stored('x'), SIGNED_OUT],
  ])('%s', async (_name, entry, expected) => {
    window.localStorage.clear();
    if (entry !== null) window.localStorage.setItem(AUTH_STORAGE_KEY, entry);
    const store = await freshStore();
    expect(fields(store.getState())).toEqual(expected);
    expect(typeof store.getState().setTokens).toBe('function');
    // Reading back does not write.
    expect(window.localStorage.getItem(AUTH_STORAGE_KEY)).toBe(entry);
  });

  it('overwrites an unreadable entry at the next change', async () => {
    window.localStorage.setItem(AUTH_STORAGE_KEY, 'garbage');
    const store = await freshStore();
    store.getState().setSelectedProperty(LARKSPUR);
    expect(JSON.parse(window.localStorage.getItem(AUTH_STORAGE_KEY)!)).toEqual({
      state: { ...SIGNED_OUT, selectedPropertyId: LARKSPUR },
      version: 0,
    });
  });

  describe('without local storage', () => {
    const original = Object.getOwnPropertyDescriptor(window, 'localStorage')!;
    afterEach(() => Object.defineProperty(window, 'localStorage', original));

    it('works in memory', async () => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() {
          throw new DOMException('The operation is insecure.', 'SecurityError');
        },
      });
      const store = await freshStore();
      expect(fields(store.getState())).toEqual(SIGNED_OUT);
      store.getState().setTokens(makeToken({ role: 'staff' }), 'r');
      expect(store.getState()).toMatchObject({ refreshToken: 'r', role: 'staff' });
    });
  });
});

describe('actions', () => {
  it.each([
    [
      'role and property',
      { role: 'admin', propertyId: LARKSPUR },
      WILLOWMERE,
      { role: 'admin', userPropertyId: LARKSPUR, selectedPropertyId: LARKSPUR },
    ],
    [
      'no property',
      { role: 'superadmin' },
      WILLOWMERE,
      { role: 'superadmin', userPropertyId: null, selectedPropertyId: WILLOWMERE },
    ],
    ['no claims at all', null, WILLOWMERE, { role: null, userPropertyId: null, selectedPropertyId: WILLOWMERE }],
    [
      'claims of the wrong kind',
      { role: 7, propertyId: false },
      null,
      { role: null, userPropertyId: null, selectedPropertyId: null },
    ],
  ])('setTokens with a token carrying %s', (_name, claims, selectedBefore, expected) => {
    useAuthStore.setState({ selectedPropertyId: selectedBefore });
    const token = claims ? makeToken(claims) : 'opaque';
    useAuthStore.getState().setTokens(token, 'refresh');
    expect(fields(useAuthStore.getState())).toEqual({ accessToken: token, refreshToken: 'refresh', ...expected });
  });

  it('keeps the stored entry whole when the pair is not text', () => {
    const { setTokens } = useAuthStore.getState();
    (setTokens as (a: unknown, r: unknown) => void)(undefined, 42);
    expect(JSON.parse(window.localStorage.getItem(AUTH_STORAGE_KEY)!)).toEqual({ state: SIGNED_OUT, version: 0 });
  });

  it('logout clears the tokens, the role and the own property but keeps the selection', () => {
    useAuthStore.getState().setTokens(makeToken({ role: 'admin', propertyId: LARKSPUR }), 'r');
    useAuthStore.getState().setSelectedProperty(WILLOWMERE);
    useAuthStore.getState().logout();
    expect(fields(useAuthStore.getState())).toEqual({ ...SIGNED_OUT, selectedPropertyId: WILLOWMERE });
  });
});

describe('usePropertyScope', () => {
  it.each([
    ['superadmin', LARKSPUR, { propertyId: LARKSPUR }],
    ['superadmin', null, {}],
    ['admin', LARKSPUR, {}],
    ['staff', LARKSPUR, {}],
    [null, LARKSPUR, {}],
    ['SUPERADMIN', LARKSPUR, {}],
  ])('role %s with %s selected', (role, selectedPropertyId, expected) => {
    useAuthStore.setState({ role, selectedPropertyId });
    const { result } = renderHook(() => usePropertyScope());
    expect(result.current).toEqual(expected);
  });

  it('follows a change of the selection', () => {
    useAuthStore.setState({ role: 'superadmin', selectedPropertyId: LARKSPUR });
    const { result } = renderHook(() => usePropertyScope());
    act(() => useAuthStore.getState().setSelectedProperty(WILLOWMERE));
    expect(result.current).toEqual({ propertyId: WILLOWMERE });
  });
});
