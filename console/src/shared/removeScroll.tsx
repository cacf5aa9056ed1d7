import { useEffect, type ReactNode } from 'react';

// Stands in for the scroll-lock package behind Mantine's Modal (the build
// aliases it here). While a dialog is open the page under it must not scroll;
// the package also steers wheel and touch scrolling into nested areas, which
// the console does not need: its pages scroll as one document, so hiding the
// document's overflow, with the scrollbar's width kept as padding so nothing
// shifts, is the whole lock. Dialogs opened over dialogs share one lock.

let holders = 0;
let released = { overflow: '', paddingRight: '' };

function hold() {
  if (holders++ > 0) return;
  const { style } = document.body;
  released = { overflow: style.overflow, paddingRight: style.paddingRight };
  const scrollbar = window.innerWidth - document.documentElement.clientWidth;
  style.overflow = 'hidden';
  if (scrollbar > 0) style.paddingRight = `${scrollbar}px`;
}

function release() {
  if (--holders > 0) return;
  Object.assign(document.body.style, released);
}

export interface RemoveScrollProps {
  enabled?: boolean;
  className?: string;
  children?: ReactNode;
}

export function RemoveScroll({ enabled = true, className, children }: RemoveScrollProps) {
  useEffect(() => {
    if (!enabled) return;
    hold();
    return release;
  }, [enabled]);
  return <div className={className}>{children}</div>;
}

// The package's class names for fixed elements that keep their place while
// the scrollbar is gone; nothing of the console's sets them.
RemoveScroll.classNames = { fullWidth: 'width-before-scroll-bar', zeroRight: 'right-scroll-bar-position' };
