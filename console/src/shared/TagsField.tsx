import { useId, useState, type ClipboardEvent, type KeyboardEvent, type ReactNode } from 'react';
import { Pill, PillsInput } from '@mantine/core';

// A list of free-typed tags: Enter or a comma adds what is typed, Backspace in
// the empty field takes the last tag off, and each tag has its own remove
// button. It offers no suggestions, so it goes without the library's tags
// input and the dropdown machinery that comes with it.

export interface TagsFieldProps {
  label?: ReactNode;
  description?: ReactNode;
  placeholder?: string;
  error?: ReactNode;
  value?: string[];
  onChange: (value: string[]) => void;
  onFocus?: () => void;
  onBlur?: () => void;
}

/** `tags` with each tag of `typed` (comma-separated) added once, ignoring case. */
export function addTags(tags: string[], typed: string): string[] {
  const merged = [...tags];
  for (const tag of typed.split(',').map((part) => part.trim())) {
    if (tag && !merged.some((known) => known.toLowerCase() === tag.toLowerCase())) merged.push(tag);
  }
  return merged;
}

export function TagsField({ value = [], onChange, onFocus, onBlur, placeholder, ...wrapper }: TagsFieldProps) {
  const id = useId();
  const [typed, setTyped] = useState('');
  const accept = (text: string) => {
    const next = addTags(value, text);
    if (next.length !== value.length) onChange(next);
    setTyped('');
  };
  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if ((event.key === 'Enter' || event.key === ',') && typed.trim()) {
      event.preventDefault();
      accept(typed);
    } else if (event.key === 'Backspace' && !typed && value.length > 0) {
      onChange(value.slice(0, -1));
    }
  };
  const paste = (event: ClipboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    accept(typed + event.clipboardData.getData('text/plain'));
  };
  return (
    <PillsInput {...wrapper} id={id} __staticSelector="TagsInput">
      <Pill.Group>
        {value.map((tag, index) => (
          <Pill
            key={`${tag}-${index}`}
            withRemoveButton
            onRemove={() => onChange(value.filter((_, at) => at !== index))}
          >
            {tag}
          </Pill>
        ))}
        <PillsInput.Field
          id={id}
          placeholder={placeholder}
          value={typed}
          onChange={(event) => setTyped(event.currentTarget.value)}
          onKeyDown={keyDown}
          onPaste={paste}
          onFocus={onFocus}
          onBlur={() => {
            accept(typed);
            onBlur?.();
          }}
        />
      </Pill.Group>
    </PillsInput>
  );
}
