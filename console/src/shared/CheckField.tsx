import type { ComponentPropsWithoutRef, ReactNode } from 'react';
import { CheckboxIndicator } from '@mantine/core';

// A labelled checkbox drawn with the library's checkbox box: a native input,
// invisible, lies above the box, so that it is what a click hits, and takes
// clicks, keys and focus. The library's full checkbox brings card and group
// variants the console has no use for.

export interface CheckFieldProps extends Omit<ComponentPropsWithoutRef<'input'>, 'type'> {
  label: ReactNode;
  error?: ReactNode;
}

export function CheckField({ label, error: _error, checked, className, ...input }: CheckFieldProps) {
  return (
    <label className={`flex w-fit items-center gap-3 text-sm ${className ?? ''}`}>
      <span className="relative flex">
        <input type="checkbox" className="peer absolute inset-0 z-[1] m-0 opacity-0" checked={checked} {...input} />
        <CheckboxIndicator
          checked={!!checked}
          className="peer-focus-visible:outline-2 peer-focus-visible:outline-offset-2 peer-focus-visible:outline-[var(--mantine-primary-color-filled)]"
        />
      </span>
      {label}
    </label>
  );
}
