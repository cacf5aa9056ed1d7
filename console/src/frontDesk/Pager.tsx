import { Button, Group } from '@mantine/core';
import { ChevronLeft, ChevronRight } from 'lucide-react';

const DOTS = 'dots' as const;

/** Every page up to seven; beyond, the first, the last and the current page's neighbours, with gaps as dots. */
export function pagerItems(current: number, total: number): Array<number | typeof DOTS> {
  if (total <= 7) return Array.from({ length: total }, (_, i) => i + 1);
  const from = Math.max(2, Math.min(current - 1, total - 4));
  const to = Math.min(total - 1, Math.max(current + 1, 5));
  const middle = Array.from({ length: to - from + 1 }, (_, i) => from + i);
  return [1, ...(from > 2 ? [DOTS] : []), ...middle, ...(to < total - 1 ? [DOTS] : []), total];
}

// A light pager: the list's pages are few and the library's own pager weighs
// more than the whole bookings page.
export function Pager({ value, total, onChange }: { value: number; total: number; onChange: (page: number) => void }) {
  const step = { size: 'compact-sm', variant: 'default' } as const;
  return (
    <Group gap={4} role="navigation" aria-label="Pages">
      <Button {...step} aria-label="Previous page" disabled={value <= 1} onClick={() => onChange(value - 1)}>
        <ChevronLeft size={14} />
      </Button>
      {pagerItems(value, total).map((item, index) =>
        item === DOTS ? (
          <span key={`dots-${index}`} className="px-1 text-surface-500" aria-hidden>
            …
          </span>
        ) : (
          <Button
            key={item}
            {...step}
            variant={item === value ? 'filled' : 'default'}
            aria-current={item === value ? 'page' : undefined}
            onClick={() => onChange(item)}
          >
            {item}
          </Button>
        ),
      )}
      <Button {...step} aria-label="Next page" disabled={value >= total} onClick={() => onChange(value + 1)}>
        <ChevronRight size={14} />
      </Button>
    </Group>
  );
}
