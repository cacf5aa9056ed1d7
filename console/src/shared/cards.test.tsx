import { MantineProvider, Table } from '@mantine/core';
import { render, screen } from '@testing-library/react';
import { appTheme } from '../app/theme';
import { DataTable, TableCard } from './cards';

function List({ loading, rows }: { loading: boolean; rows: string[] }) {
  return (
    <MantineProvider theme={appTheme} env="test">
      <TableCard loading={loading} empty={rows.length === 0} emptyText="No rooms yet.">
        <DataTable>
          <Table.Tbody>
            {rows.map((row) => (
              <Table.Tr key={row}>
                <Table.Td>{row}</Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </DataTable>
      </TableCard>
    </MantineProvider>
  );
}

it.each([
  [true, [], 'Loading...'],
  [true, ['101'], 'Loading...'],
  [false, [], 'No rooms yet.'],
])('loading %s with %j shows %s in place of the table', (loading, rows, text) => {
  render(<List loading={loading} rows={rows} />);
  expect(screen.getByText(text)).toBeInTheDocument();
  expect(screen.queryByRole('table')).not.toBeInTheDocument();
});

it('shows the table in a sideways-scrolling wrapper once rows arrive', () => {
  render(<List loading={false} rows={['101', '102']} />);
  const table = screen.getByRole('table');
  expect(screen.getAllByRole('row')).toHaveLength(2);
  expect(table.parentElement).toHaveClass('table-responsive');
});
