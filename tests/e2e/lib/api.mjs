// Direct calls to the service, outside the browser, for what a flow needs to
// know or prepare.
export async function callApi(site, method, apiPath, { token, body } = {}) {
  const headers = {};
  if (token) headers.Authorization = `Bearer ${token}`;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const response = await fetch(`${site.apiBase}${apiPath}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    // Not an envelope; the caller sees null.
  }
  return { status: response.status, body: json };
}

/** The service's refusal message of a failed call; throws when the call did not fail. */
export function refusalMessage({ status, body }) {
  if (body?.success !== false || typeof body?.error?.message !== 'string' || body.error.message === '') {
    throw new Error(`expected a refusal with a message, got HTTP ${status} ${JSON.stringify(body)}`);
  }
  return body.error.message;
}
