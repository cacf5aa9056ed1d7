// The console's own fixed texts that the flows look for.
export const PROPERTIES = [
  { value: 'b3ac1eab-5b2d-4e2a-9c1a-111111111111', label: 'Larkspur Hotel' },
  { value: 'd7f2c9a4-8e31-4b7a-9f2e-222222222222', label: 'Willowmere Resort' },
];

// The navigation in display order, with the roles each entry is shown to
// (null: every role).
export const NAV_ITEMS = [
  { label: 'Dashboard', path: '/dashboard', roles: null },
  { label: 'Bookings', path: '/bookings', roles: null },
  { label: 'In-House Guests', path: '/in-house', roles: null },
  { label: 'Room Types', path: '/room-types', roles: null },
  { label: 'Physical Rooms', path: '/rooms', roles: null },
  { label: 'Pricing', path: '/pricing', roles: null },
  { label: 'Restaurant Menu', path: '/menu', roles: null },
  { label: 'Content', path: '/content', roles: null },
  { label: 'Payments Page', path: '/payments', roles: ['superadmin'] },
  { label: 'Staff Accounts', path: '/staff', roles: ['superadmin'] },
  { label: 'Reports', path: '/reports', roles: ['admin', 'superadmin'] },
  { label: 'Settings', path: '/settings', roles: ['admin', 'superadmin'] },
];

export const navLabelsFor = (role) =>
  NAV_ITEMS.filter((item) => item.roles === null || item.roles.includes(role)).map((item) => item.label);

export const STORE_KEY = 'booking-admin-auth';
