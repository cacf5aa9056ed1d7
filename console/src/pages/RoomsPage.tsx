import { PageHeader } from '../shared/PageHeader';

export function RoomsPage() {
  return <PageHeader eyebrow="Inventory" title="Physical rooms" subtitle="The actual rooms front desk assigns guests to at check-in." action={{ label: 'New room' }} />;
}
