import { queryKeys, type Scope } from '../shared/queryKeys';

export const propertySettingsKeys = queryKeys<[propertyId: Scope]>('propertySettings');
