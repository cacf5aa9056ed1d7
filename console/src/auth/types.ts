/** The `role` claim as the service writes it; unknown values get what "staff" gets. */
export type Role = 'superadmin' | 'admin' | 'staff';

/** The token pair handed out by sign-in, renewal and invitation acceptance. */
export interface AuthTokens {
  accessToken: string;
  refreshToken: string;
}

/** The claims of the access token that the console reads. */
export interface TokenClaims {
  role?: string;
  propertyId?: string;
}
