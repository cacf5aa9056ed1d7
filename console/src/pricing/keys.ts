import { queryKeys, type Scope } from '../shared/queryKeys';

export const ratePlanKeys = queryKeys<[propertyId: Scope]>('ratePlans');

export const policyKeys = queryKeys<[propertyId: Scope]>('policies');
