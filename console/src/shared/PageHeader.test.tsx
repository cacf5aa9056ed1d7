import { MantineProvider } from '@mantine/core';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { appTheme } from '../app/theme';
import { PageHeader, type PageHeaderProps } from './PageHeader';

// No pause between keystrokes: the machine is often busy with native builds.
const user = userEvent.setup({ delay: null });

const renderHeader = (props: PageHeaderProps) =>
  render(
    <MantineProvider theme={appTheme} env="test">
      <header>
        <PageHeader {...props} />
      </header>
    </MantineProvider>,
  );

it.each([
  [
    { eyebrow: 'Inventory', title: 'Physical rooms', subtitle: 'The rooms.' },
    ['Inventory', 'Physical rooms', 'The rooms.'],
    true,
  ],
  [{ title: 'Content', subtitle: 'Offers and more.' }, ['Content', 'Offers and more.'], false],
])('shows the texts in order, serif only under an eyebrow: %j', (props, texts, serif) => {
  renderHeader(props);
  const heading = screen.getByRole('heading', { level: 2, name: props.title });
  expect(screen.getByRole('banner').textContent).toBe(texts.join(''));
  expect(heading.classList.contains('font-serif')).toBe(serif);
  expect(screen.queryByRole('button')).not.toBeInTheDocument();
});

it('offers the main action beside the texts', async () => {
  const onClick = vi.fn();
  renderHeader({ title: 'Room Types', subtitle: 'Manage.', action: { label: 'New Room Type', onClick } });
  await user.click(screen.getByRole('button', { name: 'New Room Type' }));
  expect(onClick).toHaveBeenCalledTimes(1);
});
