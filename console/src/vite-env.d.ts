interface ImportMetaEnv {
  /** The REST service's base for this build; the console's own is the local service. */
  readonly VITE_API_BASE_URL?: string;
}
