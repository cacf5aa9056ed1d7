import { PageHeader } from '../shared/PageHeader';

export function InHouseGuestsPage() {
  return (
    <PageHeader
      title="In-House Guests"
      subtitle="Everyone currently checked in - sorted by soonest checkout first."
      lightTitleWhenDark
    />
  );
}
