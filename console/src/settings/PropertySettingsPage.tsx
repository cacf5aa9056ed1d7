import { propertyLabel } from '../auth/properties';
import { useAuthStore } from '../auth/useAuthStore';
import { PageHeader } from '../shared/PageHeader';

// Until the settings are loaded from the service, the name comes from the
// fixed property list: the superadmin's pick, everyone else's own property.
export function PropertySettingsPage() {
  const role = useAuthStore((state) => state.role);
  const propertyId = useAuthStore((state) =>
    state.role === 'superadmin' ? state.selectedPropertyId : state.userPropertyId,
  );
  const canEdit = role === 'admin' || role === 'superadmin';
  return (
    <PageHeader
      title={`Property Settings - ${propertyLabel(propertyId) ?? ''}`}
      subtitle={canEdit ? 'Contact details and check-in/out times.' : 'View-only - ask an admin to make changes.'}
    />
  );
}
