import { addTags } from './TagsField';

it.each([
  [[], 'Garden View', ['Garden View']],
  [['Garden View'], '  Free Wi-Fi ', ['Garden View', 'Free Wi-Fi']],
  [['Garden View'], 'garden view', ['Garden View']],
  [[], 'Sauna, Pool,,sauna', ['Sauna', 'Pool']],
  [['Pool'], '   ', ['Pool']],
])('adds to %j what %j holds', (tags, typed, expected) => {
  expect(addTags(tags, typed)).toEqual(expected);
});
