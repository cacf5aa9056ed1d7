import { PageHeader } from '../shared/PageHeader';

export function PricingPage() {
  return <PageHeader eyebrow="Rates & policies" title="Pricing" subtitle="Rate plans and cancellation policies for this property." />;
}
