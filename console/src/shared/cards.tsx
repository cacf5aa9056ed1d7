import type { ReactNode } from 'react';
import { Badge, Paper, Table, Text, type TableProps } from '@mantine/core';

/** A filter or form bar: bordered, 16 px inside, 8 px corners. */
export function FormCard({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <Paper withBorder radius="md" p="md" className={className}>
      {children}
    </Paper>
  );
}

/** A titled section: a head strip, then its table or text without spacing. */
export function SectionCard({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <Paper withBorder radius="md" className="overflow-hidden">
      <div className="px-5 py-4 border-b border-surface-100">
        <Text fw={600} className="text-primary-700">
          {title}
        </Text>
      </div>
      {children}
    </Paper>
  );
}

export interface TableCardProps {
  loading: boolean;
  /** True when the list is empty or could not be loaded: both show the same text. */
  empty: boolean;
  emptyText: string;
  /** List pages clip what overflows the card. */
  clip?: boolean;
  children: ReactNode;
}

/** The bordered card around a data table, with its loading and empty texts. */
export function TableCard({ loading, empty, emptyText, clip = true, children }: TableCardProps) {
  return (
    <Paper withBorder radius="md" p={0} className={clip ? 'overflow-hidden' : undefined}>
      {loading ? (
        <Text c="dimmed" p="md">
          Loading...
        </Text>
      ) : empty ? (
        <Text c="dimmed" p="md">
          {emptyText}
        </Text>
      ) : (
        children
      )}
    </Paper>
  );
}

export interface DataTableProps extends TableProps {
  /** The dashboard's and the in-house list's tables: 12 px above and below the text, plain head cells. */
  compact?: boolean;
}

const HEAD_CELL = 'font-mono text-[11px] tracking-wider uppercase text-surface-500';

/**
 * A data table as the list pages show it; children are its head and body.
 * A table element cannot scroll itself, so its wrapper scrolls sideways.
 * How its cells hold long words and narrow windows is in cards.css.
 */
export function DataTable({ compact = false, highlightOnHover = true, classNames, children, ...rest }: DataTableProps) {
  return (
    <div className="table-responsive">
      <Table
        verticalSpacing={compact ? 12 : 16}
        horizontalSpacing={16}
        highlightOnHover={highlightOnHover}
        classNames={{ thead: 'bg-surface-50', ...(compact ? {} : { th: HEAD_CELL }), ...classNames }}
        {...rest}
      >
        {children}
      </Table>
    </div>
  );
}

/** Small, bold, in capitals whatever the case of the value; like every badge, never narrower than its word. */
export function StatusBadge({ value, color }: { value: string; color?: string }) {
  return (
    <Badge size="sm" fw={700} tt="uppercase" color={color} variant="light">
      {value}
    </Badge>
  );
}
