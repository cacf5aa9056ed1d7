/** The `role` claim as the service writes it; unknown values get what "staff" gets. */
export type Role = 'superadmin' | 'admin' | 'staff';

export type { AuthTokens } from '../api/types';

/** The claims of the access token that the console reads. */
export interface TokenClaims {
  role?: string;
  propertyId?: string;
}
