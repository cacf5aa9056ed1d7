import { useState, type ReactNode } from 'react';
import { Group, Stack, Table, Text } from '@mantine/core';
import { DateInput } from '@mantine/dates';
import { DataTable, FormCard, SectionCard } from '../shared/cards';
import { formatNumber } from '../shared/formatNumber';
import { PageHeader } from '../shared/PageHeader';
import type { OccupancyRow, RevenueRow } from './api';
import { useReports } from './hooks';
import { OccupancyBar } from './OccupancyBar';
import { firstDayOfMonth, lastDayOfMonth, revenueTotals } from './range';

const GREEN = '#2F6B4F';
const AMBER = '#B8860B';

interface ReportState<Row> {
  isLoading: boolean;
  data?: Row[];
}

/** A card's body: its loading and empty texts, else the table. */
function ReportBody<Row>({ report, children }: { report: ReportState<Row>; children: (rows: Row[]) => ReactNode }) {
  if (report.isLoading) {
    return (
      <Text c="dimmed" p="md">
        Loading...
      </Text>
    );
  }
  const rows = report.data ?? [];
  if (rows.length === 0) {
    return (
      <Text c="dimmed" p="md">
        No data for this range.
      </Text>
    );
  }
  return children(rows);
}

function OccupancyTable({ rows }: { rows: OccupancyRow[] }) {
  return (
    <DataTable highlightOnHover={false}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>Room type</Table.Th>
          <Table.Th>Booked nights</Table.Th>
          <Table.Th>Available nights</Table.Th>
          <Table.Th>Occupancy</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rows.map((row) => (
          <Table.Tr key={row.roomTypeId}>
            <Table.Td>
              <Text fw={500}>{row.roomTypeName}</Text>
            </Table.Td>
            <Table.Td>{formatNumber(row.bookedRoomNights)}</Table.Td>
            <Table.Td>
              <Text c="dimmed">{formatNumber(row.availableRoomNights)}</Text>
            </Table.Td>
            <Table.Td>
              <Group gap="sm" wrap="nowrap">
                <Text fw={500} w={40}>
                  {`${row.occupancyPct}%`}
                </Text>
                <OccupancyBar pct={row.occupancyPct} />
              </Group>
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </DataTable>
  );
}

function RevenueTable({ rows }: { rows: RevenueRow[] }) {
  const totals = revenueTotals(rows);
  return (
    <DataTable highlightOnHover={false}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>Room type</Table.Th>
          <Table.Th>Booked</Table.Th>
          <Table.Th>Collected</Table.Th>
          <Table.Th>Outstanding</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rows.map((row) => (
          <Table.Tr key={row.roomTypeId}>
            <Table.Td>
              <Text fw={500}>{row.roomTypeName}</Text>
            </Table.Td>
            <Table.Td>{formatNumber(row.bookedRevenue)}</Table.Td>
            <Table.Td>
              <Text c={GREEN}>{formatNumber(row.collectedRevenue)}</Text>
            </Table.Td>
            <Table.Td>
              <Text c={row.outstandingRevenue > 0 ? AMBER : 'dimmed'}>{formatNumber(row.outstandingRevenue)}</Text>
            </Table.Td>
          </Table.Tr>
        ))}
        <Table.Tr className="border-t-2 border-surface-200">
          <Table.Td>
            <Text fw={700}>Total</Text>
          </Table.Td>
          <Table.Td>
            <Text fw={700}>{formatNumber(totals.booked)}</Text>
          </Table.Td>
          <Table.Td>
            <Text fw={700} c={GREEN}>
              {formatNumber(totals.collected)}
            </Text>
          </Table.Td>
          <Table.Td>
            <Text fw={700} c={totals.outstanding > 0 ? AMBER : undefined}>
              {formatNumber(totals.outstanding)}
            </Text>
          </Table.Td>
        </Table.Tr>
      </Table.Tbody>
    </DataTable>
  );
}

export function ReportsPage() {
  // Starts from the current month each time the page opens.
  const [from, setFrom] = useState(firstDayOfMonth);
  const [to, setTo] = useState(lastDayOfMonth);
  const { occupancy, revenue } = useReports(from, to);

  return (
    <Stack gap={20}>
      <PageHeader
        eyebrow="Analytics"
        title="Reports"
        subtitle="Occupancy and revenue for this property, by date range."
      />
      <FormCard>
        <Group align="flex-end" grow>
          {/* A field cannot be emptied: clearing or an unreadable text keeps the day shown. */}
          <DateInput label="From" valueFormat="MMMM D, YYYY" value={from} onChange={(v) => v && setFrom(v)} />
          <DateInput label="To" valueFormat="MMMM D, YYYY" value={to} onChange={(v) => v && setTo(v)} />
        </Group>
      </FormCard>
      <SectionCard title="Occupancy">
        <ReportBody report={occupancy}>{(rows) => <OccupancyTable rows={rows} />}</ReportBody>
      </SectionCard>
      <SectionCard title="Revenue">
        <ReportBody report={revenue}>{(rows) => <RevenueTable rows={rows} />}</ReportBody>
      </SectionCard>
    </Stack>
  );
}
