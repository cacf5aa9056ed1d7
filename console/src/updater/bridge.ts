/**
 * The shell's command bridge as the page script installs it; absent in a
 * plain browser.
 */
export interface DesktopBridge {
  invoke<T>(cmd: string, args?: Record<string, unknown>, options?: { headers?: HeadersInit }): Promise<T>;
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    desktopBridge?: DesktopBridge;
  }
}

export const noBridgeMessage = 'The desktop shell is not available: the console runs outside the desktop app';

export function desktopBridge(): DesktopBridge {
  const bridge = typeof window === 'undefined' ? undefined : window.desktopBridge;
  if (!bridge) throw new Error(noBridgeMessage);
  return bridge;
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return desktopBridge().invoke<T>(cmd, args);
  } catch (error) {
    return Promise.reject(error);
  }
}
