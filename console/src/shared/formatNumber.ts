const EN_KE = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 3 });

/** A figure in the "en-KE" style; amounts the service sends as text stay as sent. */
export function formatNumber(value: number | string): string {
  return typeof value === 'string' ? value : EN_KE.format(value);
}
