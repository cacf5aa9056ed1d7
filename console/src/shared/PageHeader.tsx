import { Button, Group, Text, Title } from '@mantine/core';
import { Plus } from 'lucide-react';

export interface PageAction {
  label: string;
  onClick?: () => void;
}

export interface PageHeaderProps {
  /** Small upper-case caption above a serif title. */
  eyebrow?: string;
  title: string;
  subtitle: string;
  /** The page's main action, shown at the right. */
  action?: PageAction;
  /** Lightens the title under a dark system colour scheme. */
  lightTitleWhenDark?: boolean;
}

/** Opens every signed-in page: eyebrow, title, subtitle and the main action. */
export function PageHeader({ eyebrow, title, subtitle, action, lightTitleWhenDark = false }: PageHeaderProps) {
  const titleColour = `text-primary-700${lightTitleWhenDark ? ' dark:text-primary-200' : ''}`;
  return (
    <Group justify="space-between" align="flex-end" wrap="wrap" gap="md">
      <div>
        {eyebrow ? (
          <>
            <Text className="font-mono text-[11px] tracking-[0.25em] uppercase text-primary-700/50">{eyebrow}</Text>
            <Title order={2} className={`font-serif text-[26px] font-bold mt-1 ${titleColour}`}>
              {title}
            </Title>
            <Text size="sm" c="dimmed" className="mt-0.5">
              {subtitle}
            </Text>
          </>
        ) : (
          <>
            <Title order={2} className={`text-[26px] font-bold ${titleColour}`}>
              {title}
            </Title>
            <Text size="sm" c="dimmed">
              {subtitle}
            </Text>
          </>
        )}
      </div>
      {action ? (
        <Button color="accent" leftSection={<Plus size={16} />} onClick={action.onClick}>
          {action.label}
        </Button>
      ) : null}
    </Group>
  );
}
