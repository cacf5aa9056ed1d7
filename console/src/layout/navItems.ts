import type { LucideIcon } from 'lucide-react';
import {
  BedDouble,
  Calendar,
  ChartColumn,
  DoorOpen,
  Images,
  KeyRound,
  LayoutDashboard,
  Percent,
  Settings,
  Users,
  Utensils,
  WalletCards,
} from 'lucide-react';
import type { Role } from '../auth/types';

export interface NavItem {
  label: string;
  icon: LucideIcon;
  path: string;
  /** 'all' means every signed-in user, whatever their token's role. */
  roles: 'all' | readonly Role[];
}

export const NAV_ITEMS: readonly NavItem[] = [
  { label: 'Dashboard', icon: LayoutDashboard, path: '/dashboard', roles: 'all' },
  { label: 'Bookings', icon: Calendar, path: '/bookings', roles: 'all' },
  { label: 'In-House Guests', icon: KeyRound, path: '/in-house', roles: 'all' },
  { label: 'Room Types', icon: BedDouble, path: '/room-types', roles: 'all' },
  { label: 'Physical Rooms', icon: DoorOpen, path: '/rooms', roles: 'all' },
  { label: 'Pricing', icon: Percent, path: '/pricing', roles: 'all' },
  { label: 'Restaurant Menu', icon: Utensils, path: '/menu', roles: 'all' },
  { label: 'Content', icon: Images, path: '/content', roles: 'all' },
  { label: 'Payments Page', icon: WalletCards, path: '/payments', roles: ['superadmin'] },
  { label: 'Staff Accounts', icon: Users, path: '/staff', roles: ['superadmin'] },
  { label: 'Reports', icon: ChartColumn, path: '/reports', roles: ['admin', 'superadmin'] },
  { label: 'Settings', icon: Settings, path: '/settings', roles: ['admin', 'superadmin'] },
];

export function visibleNavItems(role: string | null): NavItem[] {
  return NAV_ITEMS.filter((item) => item.roles === 'all' || (item.roles as readonly string[]).includes(role ?? ''));
}

/** "/dashboard" only on itself; every other entry on any path that begins with its own. */
export function isNavItemActive(itemPath: string, currentPath: string): boolean {
  return itemPath === '/dashboard' ? currentPath === '/dashboard' : currentPath.startsWith(itemPath);
}
