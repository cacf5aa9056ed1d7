import { queryKeys, type Scope } from '../shared/queryKeys';

export const menuKeys = queryKeys<[propertyId: Scope]>('menuCategories');
