import { PageHeader } from '../shared/PageHeader';

export function ContentPage() {
  return <PageHeader title="Content" subtitle="Offers, event types, and gallery images shown on the public site." />;
}
