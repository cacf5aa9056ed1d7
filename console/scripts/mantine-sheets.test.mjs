import { expect, it } from 'vitest';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { importedSheets, mantineCss, requiredSheets, usedNames } from './mantine-sheets.mjs';

const core = (name) => `@mantine/core/styles/${name}.layer.css`;

// A scratch src/ folder holding the given files.
function sourceTree(files) {
  const dir = mkdtempSync(join(tmpdir(), 'mantine-sheets-'));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(join(dir, name, '..'), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
  return dir;
}

it('src/mantine.css imports exactly the sheets the components in src/ need, in cascade order', () => {
  const expected = requiredSheets();
  const imported = importedSheets(mantineCss);
  // On a mismatch, `node scripts/mantine-sheets.mjs` prints the list to paste.
  expect(imported).toEqual(expected);
});

it.each([
  [
    'a component brings its own sheet and those of what it is built from',
    'Button',
    ['Button', 'Loader', 'UnstyledButton'],
  ],
  [
    'a select brings the input, the dropdown and its scroll area',
    'Select',
    ['Combobox', 'Input', 'Popover', 'ScrollArea'],
  ],
  ['a modal brings its base, overlay and close button', 'Modal', ['ModalBase', 'Modal', 'Overlay', 'CloseButton']],
])('%s', (_, component, sheets) => {
  const needed = requiredSheets({ core: new Set([component]), dates: new Set(), notifications: new Set() });
  for (const sheet of sheets) expect(needed).toContain(core(sheet));
  expect(needed.slice(0, 2)).toEqual([core('baseline'), core('global')]);
  expect(needed).not.toContain(core('default-css-variables'));
});

it('a date input brings the dates sheet and the core sheets of its popover and input', () => {
  const needed = requiredSheets({ core: new Set(), dates: new Set(['DateInput']), notifications: new Set() });
  expect(needed.at(-1)).toBe('@mantine/dates/styles.layer.css');
  for (const sheet of ['Popover', 'Input', 'UnstyledButton']) expect(needed).toContain(core(sheet));
});

it('reads value imports from every source file and skips tests and type-only imports', () => {
  const src = sourceTree({
    'a/Page.tsx': "import { Button, type ButtonProps, Badge as Tag } from '@mantine/core';\n",
    'b/form.ts':
      "import {\n  Select,\n  Textarea,\n} from '@mantine/core';\nimport { notifications } from '@mantine/notifications';\n",
    'b/types.ts': "import type { TableProps } from '@mantine/core';\n",
    'c/Page.test.tsx': "import { Tooltip } from '@mantine/core';\n",
  });
  const used = usedNames(src);
  expect([...used.core].sort()).toEqual(['Badge', 'Button', 'Select', 'Textarea']);
  expect([...used.notifications]).toEqual(['notifications']);
  expect(used.dates.size).toBe(0);
});

it('names an import the library does not export', () => {
  expect(() => requiredSheets({ core: new Set(['NoSuchWidget']), dates: new Set(), notifications: new Set() })).toThrow(
    '@mantine/core exports no NoSuchWidget',
  );
});
