import type { BedType } from './api';

export const BED_TYPES: readonly BedType[] = ['single', 'twin', 'double', 'queen', 'king', 'bunk'];
