import { queryKeys, type Scope } from '../shared/queryKeys';
import type { GalleryCategory } from './api';

export const offerKeys = queryKeys<[propertyId: Scope]>('offers');

export const eventTypeKeys = queryKeys<[propertyId: Scope]>('eventTypes');

export const galleryKeys = queryKeys<[propertyId: Scope, category: GalleryCategory | undefined]>('gallery');
