// The in-house guests in the desktop app: soonest departure first, with rooms
// and nights left, filtered by room number; a row opens the stay.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { callApi } from '../../lib/api.mjs';
import { isoDay, seedBooking } from '../../lib/frontdesk.mjs';
import { seedRoom, seedRoomType, suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, gone, click, type, storedAuth, waitUntil } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { cellsOf, closeUpdateNotices, findOpenedDialog, retype } from '../lib/pages.mjs';

const site = stack('main');
const property = PROPERTIES[1].value;

describe('in-house guests in the desktop app', () => {
  const handle = useDesktop('in-house');
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property });
  });

  it('lists the guests in house by departure, filters by room and opens a stay', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const type_ = await seedRoomType(site, token, { name: `Lodge ${tag}`, slug: `lodge-${tag}` });
    const roomNumber = `H${tag}`;
    await seedRoom(site, token, { roomTypeId: type_.id, roomNumber });
    const stay = { property, roomTypeId: type_.id, checkIn: isoDay(-1), status: 'checked_in' };
    const later = await seedBooking(site, { ...stay, checkOut: isoDay(3), firstName: `Later${tag}` });
    await seedBooking(site, { ...stay, checkOut: isoDay(0), firstName: `Leaving${tag}` });
    const rooms = await callApi(site, 'GET', `/admin/rooms?roomTypeId=${type_.id}`, { token });
    const roomId = rooms.body.data.find((room) => room.roomNumber === roomNumber).id;
    const assigned = await callApi(site, 'POST', `/admin/bookings/${later.id}/assign-room`, {
      token,
      body: { roomId },
    });
    assert.equal(assigned.body?.success, true, JSON.stringify(assigned.body));

    await openFromNavigation(driver, 'In-House Guests', '/in-house');
    await find(driver, 'heading', 'In-House Guests');
    await type(driver, 'Search guests', tag);
    await find(driver, 'row', `Later${tag} Otieno`);
    // Only this run's two guests match the search, the one leaving today first.
    const shown = async () =>
      Promise.all(
        (await driver.executeScript('return [...document.querySelectorAll("tbody tr")];')).map((row) =>
          cellsOf(driver, row),
        ),
      );
    await waitUntil(driver, async () => (await shown()).length === 2, 'the search does not leave two guests');
    const [first, second] = (await shown()).map((cells) => cells.map((text) => text.toLowerCase()));
    // The guest's cell also shows the phone number.
    assert.ok(first[0].startsWith(`leaving${tag} otieno`), first[0]);
    assert.deepEqual(first.slice(1), ['unassigned', type_.name.toLowerCase(), isoDay(-1), isoDay(0), 'due out today']);
    assert.ok(second[0].startsWith(`later${tag} otieno`), second[0]);
    assert.deepEqual(second.slice(1), [
      roomNumber.toLowerCase(),
      type_.name.toLowerCase(),
      isoDay(-1),
      isoDay(3),
      '3 night(s)',
    ]);
    await screenshot(driver, 'desktop-in-house-1-list');

    await retype(driver, 'Search guests', '');
    await type(driver, 'Room number', roomNumber);
    await gone(driver, 'row', `Leaving${tag} Otieno`);
    await click(driver, 'text', `Later${tag} Otieno`, { within: await find(driver, 'row', `Later${tag} Otieno`) });
    const detail = await findOpenedDialog(driver, later.code, { exact: false });
    await find(driver, 'button', 'Mark checked out', { within: detail });
    await screenshot(driver, 'desktop-in-house-2-detail');
  });
});
