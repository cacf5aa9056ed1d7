import { PageHeader } from '../shared/PageHeader';

export function RoomTypesPage() {
  return <PageHeader title="Room Types" subtitle="Manage the rooms guests can book for this property." action={{ label: 'New Room Type' }} />;
}
