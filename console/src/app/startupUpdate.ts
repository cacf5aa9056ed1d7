/**
 * Entry point of the start-up update check. The check itself is not built
 * yet, so this does nothing; App already starts it once per page load.
 */
export async function runStartupUpdate(): Promise<void> {}
