import { queryKeys, type Scope } from '../shared/queryKeys';

// The dashboard's own keys: no change anywhere invalidates them, so the page
// shows what it read when it was last shown.
export const dashboardRecentKeys = queryKeys<[propertyId: Scope]>('dashboardRecent');
export const dashboardPendingKeys = queryKeys<[propertyId: Scope]>('dashboardPending');
export const dashboardConfirmedKeys = queryKeys<[propertyId: Scope]>('dashboardConfirmed');
export const dashboardCheckingInKeys = queryKeys<[propertyId: Scope, today: string]>('dashboardCheckingIn');
export const dashboardCheckedInKeys = queryKeys<[propertyId: Scope]>('dashboardCheckedInList');
