import { PageHeader } from '../shared/PageHeader';

export function BookingsPage() {
  return (
    <PageHeader
      eyebrow="Reservations"
      title="Bookings"
      subtitle="Search, filter, and manage every reservation for this property."
      action={{ label: 'Walk-in booking' }}
    />
  );
}
