import { queryKeys } from '../shared/queryKeys';

/** The staff page leaves the property out: it lists every property's accounts. */
export const staffKeys = queryKeys<[property: string | undefined]>('staff');
/** One list for the whole group, so nothing follows the name. */
export const pendingApplicantKeys = queryKeys<[]>('pendingApplicants');
