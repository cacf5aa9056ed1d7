import { cleanNotifications, notificationsStore } from '@mantine/notifications';
import { onTestFinished } from 'vitest';

export interface Shown {
  message: unknown;
  color?: string;
  autoClose?: number | boolean;
  position?: string;
}

/**
 * Records every notification raised from now on, in order, with the place and
 * time its caller asked for (absent: the host's defaults). `onShown` runs the
 * moment one is raised, so a test can put it in order among requests.
 */
export function recordNotifications(onShown?: (shown: Shown) => void): Shown[] {
  cleanNotifications();
  const seen = new Set<string>();
  const shown: Shown[] = [];
  const unsubscribe = notificationsStore.subscribe((state) => {
    for (const item of [...state.notifications, ...state.queue]) {
      if (item.id === undefined || seen.has(item.id)) continue;
      seen.add(item.id);
      const entry: Shown = {
        message: item.message,
        color: item.color,
        autoClose: item.autoClose,
        position: item.position,
      };
      shown.push(entry);
      onShown?.(entry);
    }
  });
  onTestFinished(() => {
    unsubscribe();
  });
  return shown;
}
