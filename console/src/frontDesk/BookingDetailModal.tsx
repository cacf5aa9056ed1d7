import { useState } from 'react';
import { Center, Group, Loader, Modal, Tabs, Text } from '@mantine/core';
import { CreditCard, User } from 'lucide-react';
import { BookingStatusBadge } from '../bookings/BookingStatusBadge';
import { useBooking } from '../bookings/hooks';
import { useBookingPayments } from '../payments/hooks';
import { PaymentsTab, type Refunds } from '../payments/PaymentsTab';
import { DetailsTab } from './DetailsTab';

export interface BookingDetailModalProps {
  bookingId: string | null;
  onClose: () => void;
}

/**
 * One booking and what the desk does with it. The refunds it creates are kept
 * per payment while the page holding it is shown, since the service's refunds
 * are not listed; everything typed is dropped at every close.
 */
export function BookingDetailModal({ bookingId, onClose }: BookingDetailModalProps) {
  const booking = useBooking(bookingId);
  const payments = useBookingPayments(bookingId);
  const [refunds, setRefunds] = useState<Refunds>({});
  const loaded = bookingId ? booking.data : undefined;

  return (
    <Modal
      opened={Boolean(bookingId)}
      onClose={onClose}
      size="lg"
      title={
        loaded ? (
          <Group gap="sm">
            <Text fw={600}>{loaded.bookingCode}</Text>
            <BookingStatusBadge status={loaded.status} />
          </Group>
        ) : (
          'Booking'
        )
      }
    >
      {loaded ? (
        <Tabs defaultValue="details" key={bookingId}>
          <Tabs.List mb="md">
            <Tabs.Tab value="details" leftSection={<User size={14} />}>
              Details & Actions
            </Tabs.Tab>
            <Tabs.Tab value="payments" leftSection={<CreditCard size={14} />}>
              Payments & Refunds
            </Tabs.Tab>
          </Tabs.List>
          <Tabs.Panel value="details">
            <DetailsTab booking={loaded} />
          </Tabs.Panel>
          <Tabs.Panel value="payments">
            <PaymentsTab
              payments={payments.data ?? []}
              refunds={refunds}
              keep={(paymentId, refund) => setRefunds((all) => ({ ...all, [paymentId]: refund }))}
            />
          </Tabs.Panel>
        </Tabs>
      ) : (
        <Center py="xl">
          <Loader aria-label="Loading booking" />
        </Center>
      )}
    </Modal>
  );
}
