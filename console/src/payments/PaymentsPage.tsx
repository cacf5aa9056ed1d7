import { PageHeader } from '../shared/PageHeader';

export function PaymentsPage() {
  return (
    <PageHeader
      title="Payments"
      subtitle="Manual payments awaiting verification, and money received that couldn't be auto-matched."
      lightTitleWhenDark
    />
  );
}
