// The restaurant menu in the desktop app: two categories with items, an item
// hidden and moved, a category moved, and one deleted with its items after
// the webview's longer confirm (declined first).
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { stack } from '../../lib/run-env.mjs';
import { PROPERTIES } from '../../lib/console-texts.mjs';
import { createUser } from '../../lib/seed.mjs';
import { callApi } from '../../lib/api.mjs';
import { suffix } from '../../lib/inventory.mjs';
import { useDesktop, screenshot, find, gone, click, type, answerDialog, storedAuth } from '../lib/desktop.mjs';
import { signIn, openFromNavigation } from '../lib/layout.mjs';
import { closeUpdateNotices, findLabelled, findOpenedDialog, goneLabelled, waitForOrder } from '../lib/pages.mjs';

const site = stack('main');
const SECTION = 'section[aria-label]';
const ITEM = '[role="group"][aria-label]';

describe('restaurant menu in the desktop app', () => {
  const handle = useDesktop('menu');
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[1].value });
  });

  it('builds two categories with items, hides and moves them, and deletes one after asking', async () => {
    const { driver } = handle;
    await signIn(driver, user);
    await closeUpdateNotices(driver);
    const token = (await storedAuth(driver)).accessToken;
    const tag = suffix();
    const [mains, drinks] = [`Mains ${tag}`, `Drinks ${tag}`];
    const menu = async () =>
      (await callApi(site, 'GET', '/admin/menu-categories', { token })).body.data.filter((c) => c.name.endsWith(tag));
    await openFromNavigation(driver, 'Restaurant Menu', '/menu');
    await find(driver, 'heading', 'Restaurant Menu');

    for (const name of [mains, drinks]) {
      await click(driver, 'button', 'New Category');
      const dialog = await findOpenedDialog(driver, 'New Menu Category');
      await type(driver, 'Category name', name, { within: dialog });
      await click(driver, 'button', 'Create', { within: dialog });
      await gone(driver, 'dialog', 'New Menu Category');
      await find(driver, 'text', 'No items in this category yet.', {
        within: await findLabelled(driver, SECTION, name),
      });
    }
    for (const [category, name, price] of [
      [mains, 'Nyama Choma Platter', '1250'],
      [mains, 'Ugali and Greens', '0'],
      [drinks, 'Chai', '150.5'],
    ]) {
      await click(driver, 'button', '+ Item', { within: await findLabelled(driver, SECTION, category) });
      const dialog = await findOpenedDialog(driver, 'New Menu Item');
      await type(driver, 'Name', name, { within: dialog });
      await type(driver, 'Price (KSh)', price, { within: dialog });
      await click(driver, 'button', 'Add Item', { within: dialog });
      await gone(driver, 'dialog', 'New Menu Item');
      await findLabelled(driver, ITEM, name, { within: await findLabelled(driver, SECTION, category) });
    }
    const mainsCard = await findLabelled(driver, SECTION, mains);
    const platter = await findLabelled(driver, ITEM, 'Nyama Choma Platter', { within: mainsCard });
    await find(driver, 'text', 'KSh 1,250', { within: platter });
    await click(driver, 'button', 'Deactivate', { within: platter });
    await find(driver, 'text', 'inactive', { within: platter });

    // The platter moves below the greens; drinks move above mains.
    await click(driver, 'button', 'Move down', { within: platter });
    await waitForOrder(driver, `${SECTION} ${ITEM}`, 'Ugali and Greens', 'Nyama Choma Platter');
    await click(driver, 'button', 'Move up', { within: await findLabelled(driver, SECTION, drinks) });
    await waitForOrder(driver, SECTION, drinks, mains);
    const built = await menu();
    assert.deepEqual(
      built.map((c) => [c.name, c.items.map((i) => [i.name, i.price, i.isActive])]),
      [
        [drinks, [['Chai', 150.5, true]]],
        [
          mains,
          [
            ['Ugali and Greens', 0, true],
            ['Nyama Choma Platter', 1250, false],
          ],
        ],
      ],
    );
    await screenshot(driver, 'desktop-menu-1-built');

    const question = `Permanently delete "${mains}" AND its 2 item(s)? This cannot be undone.`;
    await click(driver, 'button', 'Delete Permanently', { within: await findLabelled(driver, SECTION, mains) });
    assert.equal(await answerDialog(driver, false), question);
    await findLabelled(driver, SECTION, mains);
    assert.equal((await menu()).length, 2);
    await click(driver, 'button', 'Delete Permanently', { within: await findLabelled(driver, SECTION, mains) });
    assert.equal(await answerDialog(driver, true), question);
    await find(driver, 'text', 'Category permanently deleted.');
    await goneLabelled(driver, SECTION, mains);
    assert.deepEqual(
      (await menu()).map((c) => c.name),
      [drinks],
    );
    await screenshot(driver, 'desktop-menu-2-after-deletion');
  });
});
