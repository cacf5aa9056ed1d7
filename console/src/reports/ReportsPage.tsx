import { PageHeader } from '../shared/PageHeader';

export function ReportsPage() {
  return (
    <PageHeader
      eyebrow="Analytics"
      title="Reports"
      subtitle="Occupancy and revenue for this property, by date range."
    />
  );
}
