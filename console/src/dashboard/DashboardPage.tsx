import { useAuthStore } from '../auth/useAuthStore';
import { PageHeader } from '../shared/PageHeader';

export function DashboardPage() {
  const role = useAuthStore((state) => state.role);
  return <PageHeader eyebrow="Overview" title="Dashboard" subtitle={`Signed in as ${role ?? ''}.`} />;
}
