import { create } from 'zustand';
import { persist, type PersistStorage, type StorageValue } from 'zustand/middleware';
import type { TokenStore } from '../api/types';
import { decodeJwtPayload } from './decodeJwtPayload';

export const AUTH_STORAGE_KEY = 'booking-admin-auth';

export interface AuthFields {
  accessToken: string | null;
  refreshToken: string | null;
  role: string | null;
  userPropertyId: string | null;
  selectedPropertyId: string | null;
}

export interface AuthState extends AuthFields {
  setTokens: (accessToken: string, refreshToken: string) => void;
  setSelectedProperty: (propertyId: string) => void;
  logout: () => void;
}

// Order matters: the stored entry lists the fields in this order.
const FIELDS = ['accessToken', 'refreshToken', 'role', 'userPropertyId', 'selectedPropertyId'] as const;

const SIGNED_OUT: AuthFields = {
  accessToken: null,
  refreshToken: null,
  role: null,
  userPropertyId: null,
  selectedPropertyId: null,
};

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function browserStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

// Local storage may be missing or refuse access; the store then lives in
// memory only. An entry that cannot be read is treated as absent and is
// replaced at the next change.
const authStorage: PersistStorage<AuthFields> = {
  getItem(name) {
    let text: string | null;
    try {
      text = browserStorage()?.getItem(name) ?? null;
    } catch {
      return null;
    }
    if (text === null) return null;
    try {
      const parsed: unknown = JSON.parse(text);
      if (typeof parsed !== 'object' || parsed === null) return null;
      return parsed as StorageValue<AuthFields>;
    } catch {
      return null;
    }
  },
  setItem(name, value) {
    try {
      browserStorage()?.setItem(name, JSON.stringify(value));
    } catch {
      // Full or refused storage: the state in memory is still correct.
    }
  },
  removeItem(name) {
    try {
      browserStorage()?.removeItem(name);
    } catch {
      // Nothing stored to remove.
    }
  },
};

// Only the five known fields are taken from the entry, and only as text or
// null, so a damaged entry can neither replace an action nor smuggle in a
// value of the wrong kind.
function restoreFields(stored: unknown, current: AuthState): AuthState {
  if (typeof stored !== 'object' || stored === null) return current;
  const restored: Partial<AuthFields> = {};
  for (const field of FIELDS) {
    if (!(field in stored)) continue;
    const value = (stored as Record<string, unknown>)[field];
    if (value === null || typeof value === 'string') restored[field] = value;
  }
  return { ...current, ...restored };
}

export const useAuthStore = create<AuthState>()(
  persist(
    (set) => ({
      ...SIGNED_OUT,
      setTokens: (accessToken, refreshToken) => {
        const claims = decodeJwtPayload(accessToken);
        const propertyId = textOrNull(claims?.propertyId);
        // The pair comes from the service's JSON: anything but text is kept
        // as null so the stored entry always holds all five fields.
        set((state) => ({
          accessToken: textOrNull(accessToken),
          refreshToken: textOrNull(refreshToken),
          role: textOrNull(claims?.role),
          userPropertyId: propertyId,
          selectedPropertyId: propertyId ?? state.selectedPropertyId,
        }));
      },
      setSelectedProperty: (propertyId) => set({ selectedPropertyId: propertyId }),
      // The selection outlives a sign-out so a superadmin finds it again.
      logout: () => set({ accessToken: null, refreshToken: null, role: null, userPropertyId: null }),
    }),
    {
      name: AUTH_STORAGE_KEY,
      version: 0,
      storage: authStorage,
      partialize: (state) => Object.fromEntries(FIELDS.map((field) => [field, state[field]])) as unknown as AuthFields,
      merge: restoreFields,
    },
  ),
);

/** The sign-in store as the REST client sees it. */
export const authTokenStore: TokenStore = {
  current: () => {
    const { accessToken, refreshToken } = useAuthStore.getState();
    return { accessToken, refreshToken };
  },
  store: (accessToken, refreshToken) => useAuthStore.getState().setTokens(accessToken, refreshToken),
  clear: () => useAuthStore.getState().logout(),
};
