import { PageHeader } from '../shared/PageHeader';

export function StaffPage() {
  return (
    <PageHeader eyebrow="Access" title="Staff accounts" subtitle="Manage who has access, and review new applicants." />
  );
}
