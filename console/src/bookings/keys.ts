import { queryKeys, type Scope } from '../shared/queryKeys';

// Never invalidated: the dashboard keeps what it read until it is shown again.
export const overdueArrivalKeys = queryKeys<[propertyId: Scope, yesterday: string]>('overdueArrivals');
