import { Notifications } from '@mantine/notifications';

/** At most four at once; the rest wait in order and appear as shown ones close. */
export function NotificationsHost() {
  return <Notifications position="top-right" autoClose={2500} limit={4} />;
}
