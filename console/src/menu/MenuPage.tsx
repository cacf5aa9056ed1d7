import { PageHeader } from '../shared/PageHeader';

export function MenuPage() {
  return (
    <PageHeader
      title="Restaurant Menu"
      subtitle="Categories and dishes shown on the public Restaurant page."
      action={{ label: 'New Category' }}
      lightTitleWhenDark
    />
  );
}
