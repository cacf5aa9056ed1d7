import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { renderApp, settleRequests } from '../test/renderApp';
import { deluxeRoom, fakeInventory, refusal, roomType, signInAs } from '../test/inventory';
import { recordNotifications } from '../test/notifications';

// Keystrokes without pauses: the machine is shared with native builds.
const user = userEvent.setup({ delay: null });

const DELUXE = deluxeRoom({ basePrice: '4500.50' });
// Everything optional left null, as older records are.
const PLAIN = roomType({ id: 'type-plain', name: 'Plain Room', slug: 'plain-room', bedType: null, attributes: null });

const BODY_ORDER = [
  'slug',
  'name',
  'description',
  'bedType',
  'bedConfiguration',
  'maxAdults',
  'maxChildren',
  'totalUnits',
  'basePrice',
  'attributes',
];

async function openEditor(button: { card?: string }) {
  if (button.card) {
    const card = within(await screen.findByRole('article', { name: button.card }));
    await user.click(card.getByRole('button', { name: 'Edit' }));
  } else {
    await user.click(screen.getByRole('button', { name: 'New Room Type' }));
  }
  return within(await screen.findByRole('dialog'));
}

async function closeEditor(editor: ReturnType<typeof within>) {
  await user.click(editor.getByRole('button', { name: 'Cancel' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
}

const fieldOf = (editor: ReturnType<typeof within>, label: string) => editor.getByRole('textbox', { name: label });

function shownValues(editor: ReturnType<typeof within>) {
  const value = (label: string) => (fieldOf(editor, label) as HTMLInputElement).value;
  return {
    slug: value('Slug'),
    name: value('Name'),
    tagline: value('Tagline'),
    description: value('Description'),
    bedType: value('Bed type'),
    maxAdults: value('Max adults'),
    maxChildren: value('Max children'),
    bedConfiguration: value('Bed configuration (optional override)'),
    totalUnits: value('Total units'),
    basePrice: value('Base price'),
    amenities: editor
      .queryAllByText(/./, { selector: '.mantine-Pill-label' })
      .map((pill: HTMLElement) => pill.textContent),
  };
}

const INITIAL_SHOWN = {
  slug: '',
  name: '',
  tagline: '',
  description: '',
  bedType: 'double',
  maxAdults: '2',
  maxChildren: '0',
  bedConfiguration: '',
  totalUnits: '1',
  basePrice: '0',
  amenities: [],
};

beforeEach(async () => {
  signInAs('admin');
});

async function openPage() {
  renderApp('/room-types');
  await screen.findByRole('article', { name: 'Deluxe Room' });
}

it('creates a type from the initial values and typed amenities, in the body order', async () => {
  const inventory = fakeInventory({ roomTypes: [DELUXE] });
  const shown = recordNotifications();
  await openPage();
  const editor = await openEditor({});
  expect(screen.getByRole('dialog', { name: 'New Room Type' })).toBeInTheDocument();
  expect(shownValues(editor)).toEqual(INITIAL_SHOWN);
  await user.type(fieldOf(editor, 'Slug'), 'garden-suite');
  await user.type(fieldOf(editor, 'Name'), 'Garden Suite');
  await user.type(fieldOf(editor, 'Amenities'), 'Garden View{Enter}Free Wi-Fi{Enter}');
  await user.click(editor.getByRole('button', { name: 'Create Room Type' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  const posted = inventory.calls.filter((c) => c.method === 'POST');
  expect(posted).toEqual([
    {
      method: 'POST',
      path: '/admin/room-types',
      search: '',
      body: {
        slug: 'garden-suite',
        name: 'Garden Suite',
        description: '',
        bedType: 'double',
        bedConfiguration: '',
        maxAdults: 2,
        maxChildren: 0,
        totalUnits: 1,
        basePrice: 0,
        attributes: { tagline: '', amenities: ['Garden View', 'Free Wi-Fi'] },
      },
    },
  ]);
  expect(Object.keys(posted[0].body as object)).toEqual(BODY_ORDER);
  expect(shown).toEqual([{ message: 'Room type created.', color: 'green', autoClose: undefined, position: undefined }]);
  expect(await screen.findByRole('article', { name: 'Garden Suite' })).toBeInTheDocument();
});

it('opens an edited type with its values and saves its changes', async () => {
  const inventory = fakeInventory({ roomTypes: [DELUXE] });
  const shown = recordNotifications();
  await openPage();
  const editor = await openEditor({ card: 'Deluxe Room' });
  expect(screen.getByRole('dialog', { name: 'Edit Room Type' })).toBeInTheDocument();
  expect(shownValues(editor)).toEqual({
    slug: 'deluxe-room',
    name: 'Deluxe Room',
    tagline: 'Wake up to the garden',
    description: 'Two windows.',
    bedType: 'king',
    maxAdults: '3',
    maxChildren: '2',
    bedConfiguration: '1 King',
    totalUnits: '4',
    basePrice: '4500.50',
    amenities: ['Garden View'],
  });
  await user.clear(fieldOf(editor, 'Name'));
  await user.type(fieldOf(editor, 'Name'), 'Deluxe King');
  await user.click(editor.getByRole('button', { name: 'Save Changes' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  expect(inventory.calls.filter((c) => c.method === 'PATCH')).toEqual([
    {
      method: 'PATCH',
      path: '/admin/room-types/type-deluxe',
      search: '',
      body: {
        slug: 'deluxe-room',
        name: 'Deluxe King',
        description: 'Two windows.',
        bedType: 'king',
        bedConfiguration: '1 King',
        maxAdults: 3,
        maxChildren: 2,
        totalUnits: 4,
        basePrice: 4500.5,
        attributes: { tagline: 'Wake up to the garden', amenities: ['Garden View'] },
      },
    },
  ]);
  expect(shown).toEqual([{ message: 'Room type updated.', color: 'green', autoClose: undefined, position: undefined }]);
});

it('saves a type whose optional fields are null with empty texts and empty attributes', async () => {
  const inventory = fakeInventory({ roomTypes: [DELUXE, PLAIN] });
  await openPage();
  const editor = await openEditor({ card: 'Plain Room' });
  expect(shownValues(editor)).toMatchObject({
    description: '',
    bedType: 'double',
    bedConfiguration: '',
    tagline: '',
    amenities: [],
  });
  await user.click(editor.getByRole('button', { name: 'Save Changes' }));
  await waitFor(() => expect(inventory.calls.some((c) => c.method === 'PATCH')).toBe(true));
  expect(inventory.calls.find((c) => c.method === 'PATCH')?.body).toMatchObject({
    description: '',
    bedType: 'double',
    bedConfiguration: '',
    attributes: { tagline: '', amenities: [] },
  });
});

it('sets its values afresh at every opening', async () => {
  fakeInventory({ roomTypes: [DELUXE, PLAIN] });
  await openPage();
  let editor = await openEditor({ card: 'Deluxe Room' });
  await user.type(fieldOf(editor, 'Slug'), '-typed');
  await closeEditor(editor);
  editor = await openEditor({});
  expect(shownValues(editor)).toEqual(INITIAL_SHOWN);
  await user.type(fieldOf(editor, 'Name'), 'Half typed');
  await closeEditor(editor);
  editor = await openEditor({});
  expect(shownValues(editor).name).toBe('');
  await closeEditor(editor);
  editor = await openEditor({ card: 'Deluxe Room' });
  expect(shownValues(editor).slug).toBe('deluxe-room');
});

it.each([
  ['without a slug', 'Slug', 'Required'],
  ['without a name', 'Name', 'Required'],
  ['with no adults', 'Max adults', 'Required'],
])('sends nothing %s', async (_name, field, error) => {
  const inventory = fakeInventory({ roomTypes: [DELUXE] });
  await openPage();
  const editor = await openEditor({ card: 'Deluxe Room' });
  await user.clear(fieldOf(editor, field));
  await user.click(editor.getByRole('button', { name: 'Save Changes' }));
  expect(await editor.findByText(error)).toBeInTheDocument();
  await settleRequests();
  expect(inventory.calls.filter((c) => c.method !== 'GET')).toEqual([]);
});

it.each([
  ['Max adults', '0', '1'],
  ['Max children', '-3', '3'],
  ['Total units', '0', '1'],
  ['Base price', '12.345', '12.34'],
  ['Base price', '-5', '5'],
])('keeps %s within its rule when %s is typed', async (field, typed, kept) => {
  fakeInventory({ roomTypes: [DELUXE] });
  await openPage();
  const editor = await openEditor({});
  const input = fieldOf(editor, field);
  await user.clear(input);
  await user.type(input, typed);
  await user.tab();
  expect(input).toHaveValue(kept);
});

it('stays open with its values after a refusal', async () => {
  fakeInventory({ roomTypes: [DELUXE] });
  server.use(http.post(`${API}/admin/room-types`, () => refusal('Slug already in use', 409)));
  const shown = recordNotifications();
  await openPage();
  const editor = await openEditor({});
  await user.type(fieldOf(editor, 'Slug'), 'deluxe-room');
  await user.type(fieldOf(editor, 'Name'), 'Copy');
  await user.click(editor.getByRole('button', { name: 'Create Room Type' }));
  await waitFor(() =>
    expect(shown).toEqual([
      { message: 'Slug already in use', color: 'red', autoClose: undefined, position: undefined },
    ]),
  );
  expect(screen.getByRole('dialog', { name: 'New Room Type' })).toBeInTheDocument();
  expect(shownValues(editor)).toMatchObject({ slug: 'deluxe-room', name: 'Copy' });
});
