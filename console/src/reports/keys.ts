import { queryKeys, type Scope } from '../shared/queryKeys';

// Never invalidated: a report loads again when its range or property changes.
export const occupancyReportKeys = queryKeys<[propertyId: Scope, from: string, to: string]>('occupancyReport');
export const revenueReportKeys = queryKeys<[propertyId: Scope, from: string, to: string]>('revenueReport');
