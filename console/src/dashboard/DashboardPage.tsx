import { Loader, SimpleGrid, Stack, Table, Text } from '@mantine/core';
import { useAuthStore } from '../auth/useAuthStore';
import { BookingStatusBadge } from '../bookings/BookingStatusBadge';
import { nightsBetween, todayIsoDate } from '../bookings/dates';
import { useBookingsSnapshot } from '../bookings/hooks';
import { DataTable, SectionCard } from '../shared/cards';
import { formatDate } from '../shared/formatDate';
import { PageHeader } from '../shared/PageHeader';
import { usePendingApplicants } from '../staff/hooks';
import {
  dashboardCheckedInKeys,
  dashboardCheckingInKeys,
  dashboardConfirmedKeys,
  dashboardPendingKeys,
  dashboardRecentKeys,
} from './keys';
import { OverdueArrivalsPanel } from './OverdueArrivalsPanel';
import { StatCard } from './StatCard';

export function DashboardPage() {
  const role = useAuthStore((state) => state.role);
  const superadmin = role === 'superadmin';
  // Today is the UTC date, taken again at every render.
  const today = todayIsoDate();

  const recent = useBookingsSnapshot(dashboardRecentKeys.of, { page: 1, pageSize: 5 });
  const pending = useBookingsSnapshot(dashboardPendingKeys.of, { status: 'pending_payment', page: 1, pageSize: 1 });
  const confirmed = useBookingsSnapshot(dashboardConfirmedKeys.of, { status: 'confirmed', page: 1, pageSize: 1 });
  const checkingIn = useBookingsSnapshot((propertyId) => dashboardCheckingInKeys.of(propertyId, today), {
    status: 'confirmed',
    from: today,
    to: today,
    page: 1,
    pageSize: 1,
  });
  const checkedIn = useBookingsSnapshot(dashboardCheckedInKeys.of, { status: 'checked_in', page: 1, pageSize: 100 });
  const applicants = usePendingApplicants();

  const cards = [
    { label: 'Total bookings', value: recent.data?.meta?.total ?? 0 },
    { label: 'Pending payment', value: pending.data?.meta?.total ?? 0, color: 'yellow' },
    { label: 'Confirmed', value: confirmed.data?.meta?.total ?? 0, color: 'green' },
    { label: 'Checking in today', value: checkingIn.data?.meta?.total ?? 0, color: 'secondary' },
    {
      label: 'Checking out today',
      value: (checkedIn.data?.data ?? []).filter((booking) => booking.checkOutDate === today).length,
      color: 'blue',
    },
    ...(superadmin ? [{ label: 'Pending applicants', value: applicants.data?.length ?? 0, color: 'accent' }] : []),
  ];
  const rows = recent.data?.data ?? [];

  return (
    <Stack gap="xl">
      <PageHeader eyebrow="Overview" title="Dashboard" subtitle={`Signed in as ${role ?? ''}.`} />
      <OverdueArrivalsPanel />
      {recent.isLoading || pending.isLoading || confirmed.isLoading ? (
        <Loader aria-label="Loading counts" />
      ) : (
        // One row of equal cards where they fit; in a narrower window the row
        // wraps rather than cutting a label's word.
        <SimpleGrid cols={cards.length} className="grid-cols-[repeat(auto-fit,minmax(8rem,1fr))]">
          {cards.map((card) => (
            <StatCard key={card.label} {...card} />
          ))}
        </SimpleGrid>
      )}
      <SectionCard title="Most recent bookings">
        {recent.isLoading ? (
          <Text c="dimmed" p="md">
            Loading...
          </Text>
        ) : rows.length === 0 ? (
          <Text c="dimmed" p="md">
            No bookings yet.
          </Text>
        ) : (
          <DataTable compact highlightOnHover={false}>
            <Table.Thead>
              <Table.Tr>
                {['Guest', 'Code', 'Check-in', 'Check-out', 'Nights', 'Status'].map((heading) => (
                  <Table.Th key={heading}>{heading}</Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((booking) => (
                <Table.Tr key={booking.id}>
                  <Table.Td>{`${booking.guestFirstName} ${booking.guestLastName}`}</Table.Td>
                  <Table.Td>
                    <Text size="sm" c="dimmed" ff="monospace" className="whitespace-nowrap">
                      {booking.bookingCode}
                    </Text>
                  </Table.Td>
                  <Table.Td className="whitespace-nowrap">{formatDate(booking.checkInDate)}</Table.Td>
                  <Table.Td className="whitespace-nowrap">{formatDate(booking.checkOutDate)}</Table.Td>
                  <Table.Td>
                    <Text size="sm" c="dimmed">
                      {nightsBetween(booking.checkInDate, booking.checkOutDate)}
                    </Text>
                  </Table.Td>
                  <Table.Td>
                    <BookingStatusBadge status={booking.status} radius="sm" size="sm" />
                  </Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </DataTable>
        )}
      </SectionCard>
    </Stack>
  );
}
