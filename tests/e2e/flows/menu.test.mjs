// A staff user builds the restaurant menu: two categories with their items,
// hides one item, moves a category and an item, and deletes a category with
// its items after the confirmation.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, screenshot } from '../lib/browser.mjs';
import { stack } from '../lib/run-env.mjs';
import { PROPERTIES } from '../lib/console-texts.mjs';
import { createUser } from '../lib/seed.mjs';
import { openSignedInPage } from '../lib/session.mjs';
import { callApi } from '../lib/api.mjs';
import { showsAllOf, suffix, tokenOf } from '../lib/inventory.mjs';
import { assertWhole, atWidth, longWord } from '../lib/geometry.mjs';

const site = stack('main');

describe('restaurant menu page', () => {
  const handle = useBrowser();
  let user;

  before(async () => {
    user = await createUser(site, { role: 'staff', property: PROPERTIES[0].value });
  });

  it('builds two categories with items, hides one, reorders and deletes a category with its items', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/menu');
    await page.getByRole('heading', { name: 'Restaurant Menu', exact: true }).waitFor();
    const token = await tokenOf(page);
    const tag = suffix();
    const [mains, drinks] = [`Mains ${tag}`, `Drinks ${tag}`];
    const menu = async () =>
      (await callApi(site, 'GET', '/admin/menu-categories', { token })).body.data.filter((c) => c.name.endsWith(tag));

    for (const name of [mains, drinks]) {
      await page.getByRole('button', { name: 'New Category' }).click();
      const dialog = page.getByRole('dialog', { name: 'New Menu Category' });
      await dialog.getByRole('textbox', { name: 'Category name' }).fill(name);
      await dialog.getByRole('button', { name: 'Create' }).click();
      await dialog.waitFor({ state: 'hidden' });
      await page.getByRole('region', { name }).getByText('No items in this category yet.').waitFor();
    }

    const items = [
      [mains, 'Nyama Choma Platter', '1250'],
      [mains, 'Ugali and Greens', '0'],
      [drinks, 'Chai', '150.5'],
    ];
    for (const [category, name, price] of items) {
      await page.getByRole('region', { name: category }).getByRole('button', { name: '+ Item' }).click();
      const dialog = page.getByRole('dialog', { name: 'New Menu Item' });
      await dialog.getByRole('textbox', { name: 'Name' }).fill(name);
      await dialog.getByRole('textbox', { name: 'Price (KSh)' }).fill(price);
      await dialog.getByRole('button', { name: 'Add Item' }).click();
      await dialog.waitFor({ state: 'hidden' });
      await page.getByRole('region', { name: category }).getByRole('group', { name }).waitFor();
    }
    const mainsCard = page.getByRole('region', { name: mains });
    const platter = mainsCard.getByRole('group', { name: 'Nyama Choma Platter' });
    await platter.getByText('KSh 1,250', { exact: true }).waitFor();
    await mainsCard.getByRole('group', { name: 'Ugali and Greens' }).getByText('KSh 0', { exact: true }).waitFor();

    await platter.getByRole('button', { name: 'Deactivate' }).click();
    await platter.getByText('inactive', { exact: true }).waitFor();
    await platter.getByRole('button', { name: 'Activate' }).waitFor();

    // The platter moves below the greens; drinks move above mains.
    await platter.getByRole('button', { name: 'Move down' }).click();
    await page.waitForFunction(
      (name) =>
        document.querySelector(`section[aria-label="${name}"] [role="group"]`)?.getAttribute('aria-label') ===
        'Ugali and Greens',
      mains,
    );
    const drinksCard = page.getByRole('region', { name: drinks });
    await drinksCard.getByRole('button', { name: 'Move up' }).first().click();
    await page.waitForFunction(
      ([a, b]) => {
        const names = [...document.querySelectorAll('section[aria-label]')].map((el) => el.getAttribute('aria-label'));
        return names.indexOf(b) >= 0 && names.indexOf(b) < names.indexOf(a);
      },
      [mains, drinks],
    );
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
    await screenshot(page, 'menu-1-built');

    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), `Permanently delete "${mains}" AND its 2 item(s)? This cannot be undone.`);
      dialog.accept();
    });
    await mainsCard.getByRole('button', { name: 'Delete Permanently', exact: true }).click();
    await page.getByText('Category permanently deleted.', { exact: true }).waitFor();
    await mainsCard.waitFor({ state: 'detached' });
    assert.deepEqual(
      (await menu()).map((c) => c.name),
      [drinks],
    );
    const gone = await callApi(site, 'PATCH', `/admin/menu-categories/${built[1].id}/items/${built[1].items[0].id}`, {
      token,
      body: { isActive: false },
    });
    assert.equal(gone.status, 404);
    await screenshot(page, 'menu-2-after-deletion');
    await context.close();
  });

  it('keeps every control of a category and its items in sight around a 174-letter word', async () => {
    const { context, page } = await openSignedInPage(handle.browser, site, user);
    await page.goto('/menu');
    await page.getByRole('heading', { name: 'Restaurant Menu', exact: true }).waitFor();
    const token = await tokenOf(page);
    const name = longWord(174, suffix());
    const made = await callApi(site, 'POST', '/admin/menu-categories', { token, body: { name, sortOrder: 0 } });
    assert.equal(made.body?.success, true, JSON.stringify(made.body));
    const listed = (await callApi(site, 'GET', '/admin/menu-categories', { token })).body.data;
    const category = listed.find((each) => each.name === name);
    for (const [index, item] of [name, 'Chai'].entries()) {
      const body = { name: item, description: name, price: 1250, sortOrder: index };
      const added = await callApi(site, 'POST', `/admin/menu-categories/${category.id}/items`, { token, body });
      assert.equal(added.body?.success, true, JSON.stringify(added.body));
    }
    await page.reload();
    const card = page.getByRole('region', { name });
    await card.getByRole('group', { name: 'Chai' }).waitFor();
    for (const width of [1440, 1024, 768]) {
      await atWidth(page, width);
      await assertWhole(card, card, `at ${width} px`);
      for (const item of [name, 'Chai']) {
        const row = card.getByRole('group', { name: item });
        await assertWhole(row, row, `in the row of ${item.slice(0, 12)} at ${width} px`);
      }
      assert.ok(await showsAllOf(page.locator('main main')), `the page is wider than a ${width} px window`);
    }
    await screenshot(page, 'menu-3-long-word-768');
    await context.close();
  });
});
