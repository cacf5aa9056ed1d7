import { queryKeys, type Scope } from './queryKeys';

// The booking records' keys. Money changes a booking's figures, so payments
// refresh these as bookings do; they sit here so that neither front-desk
// module imports the other. Lists and single reads have keys of their own,
// so a change can refresh one without the other.
export const bookingListKeys = queryKeys<[propertyId: Scope, params: object]>('bookings');
export const bookingKeys = queryKeys<[propertyId: Scope, id: string]>('booking');
