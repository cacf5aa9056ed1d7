// Calls to the service made from inside the console's page, as the page
// itself could make them: same origin, same cross-origin rules.

async function inPage({ url, method, bearer, upload }) {
  const init = { method, headers: bearer ? { Authorization: `Bearer ${bearer}` } : {} };
  if (upload) {
    const bytes = Uint8Array.from(atob(upload.base64), (c) => c.charCodeAt(0));
    init.body = new FormData();
    init.body.append('file', new Blob([bytes], { type: upload.type }), upload.name);
  }
  const response = await fetch(url, init);
  const text = await response.text();
  let body = null;
  try {
    body = JSON.parse(text);
  } catch {
    // Not an envelope.
  }
  return { status: response.status, body };
}

/** GET or another body-less call; resolves with { status, body }. */
export function callFromPage(page, site, apiPath, { method = 'GET', token } = {}) {
  return page.evaluate(inPage, { url: `${site.apiBase}${apiPath}`, method, bearer: token });
}

/** A multipart upload of one file in the part "file". */
export function uploadFromPage(page, site, apiPath, { token, file }) {
  return page.evaluate(inPage, { url: `${site.apiBase}${apiPath}`, method: 'POST', bearer: token, upload: file });
}

// The smallest real PNG: one transparent pixel.
export const PIXEL_PNG = {
  name: 'pixel.png',
  type: 'image/png',
  base64: 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
};
