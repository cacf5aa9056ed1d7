// Room types and plans that a flow needs before its own page, made through
// the API with the signed-in user's own token.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { callApi } from './api.mjs';
import { storedAuth } from './session.mjs';

export const suffix = () => randomBytes(3).toString('hex');

/** The access token the console keeps for the page's user. */
export async function tokenOf(page) {
  const auth = await storedAuth(page);
  assert.ok(auth?.accessToken, 'the page holds no access token');
  return auth.accessToken;
}

/** Creates a room type for the user's own property (a superadmin names one) and answers it as listed. */
export async function seedRoomType(site, token, { name, slug, basePrice = 5000, propertyId }) {
  const scope = propertyId ? `propertyId=${propertyId}&` : '';
  const body = {
    slug,
    name,
    description: '',
    bedType: 'double',
    bedConfiguration: '',
    maxAdults: 2,
    maxChildren: 0,
    totalUnits: 3,
    basePrice,
    attributes: { tagline: '', amenities: [] },
  };
  const created = await callApi(site, 'POST', `/admin/room-types${propertyId ? `?propertyId=${propertyId}` : ''}`, {
    token,
    body,
  });
  assert.equal(created.body?.success, true, JSON.stringify(created.body));
  const list = await callApi(site, 'GET', `/admin/room-types?${scope}pageSize=100`, { token });
  const type = list.body?.data?.find((each) => each.slug === slug);
  assert.ok(type, `room type ${slug} is not listed: ${JSON.stringify(list.body)}`);
  return type;
}

/** Chooses `option` in the select labelled `label`, within `scope` (a page or a dialog). */
export async function choose(page, scope, label, option) {
  await scope.getByRole('textbox', { name: label, exact: true }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

/** The table row that holds `text` in one of its cells. */
export const rowWith = (page, text) => page.getByRole('row').filter({ has: page.getByText(text, { exact: true }) });

/** Creates a room of `roomTypeId` through the API. */
export async function seedRoom(site, token, { roomTypeId, roomNumber, propertyId }) {
  const scope = propertyId ? `?propertyId=${propertyId}` : '';
  const body = { roomTypeId, roomNumber, floor: '' };
  const created = await callApi(site, 'POST', `/admin/rooms${scope}`, { token, body });
  assert.equal(created.body?.success, true, JSON.stringify(created.body));
}

/** Picks `label` in the header's property selector, as a superadmin does. */
export async function switchProperty(page, label) {
  await choose(page, page, 'Property', label);
  await page.waitForFunction((value) => document.querySelector('input[aria-label="Property"]')?.value === value, label);
}

/** True when the element that `locator` finds shows all of its text, cut nowhere. */
export const showsAllOf = (locator) => locator.evaluate((element) => element.scrollWidth <= element.clientWidth);
