import { Badge, Divider, NavLink, ScrollArea, Select, Text } from '@mantine/core';
import { Building2, ChevronDown, LogOut } from 'lucide-react';
import { Link, Outlet, useLocation, useNavigate } from 'react-router';
import { PROPERTIES, propertyLabel } from '../auth/properties';
import { useAuthStore } from '../auth/useAuthStore';
import { isNavItemActive, visibleNavItems } from './navItems';

const ENTRY =
  'rounded-lg transition-all duration-200 hover:translate-x-1 hover:bg-[#f8f9fa] ' +
  'data-[active]:bg-primary-600 data-[active]:text-white data-[active]:font-semibold data-[active]:hover:bg-primary-700';

// The fixed header and navigation column; the main area scrolls beneath them.
const FRAME = 'fixed border-[var(--mantine-color-gray-3)] bg-[var(--mantine-color-body)]';

function Brand() {
  return (
    <div className="flex items-center gap-2">
      <div className="flex h-8 w-8 items-center justify-center rounded-md bg-primary-600">
        <Building2 size={18} color="white" />
      </div>
      <span className="text-xl font-bold text-gray-800">
        Brimhale<span className="text-primary-600"> OS</span>
      </span>
    </div>
  );
}

function PropertyControl() {
  const role = useAuthStore((state) => state.role);
  const userPropertyId = useAuthStore((state) => state.userPropertyId);
  const selectedPropertyId = useAuthStore((state) => state.selectedPropertyId);
  const setSelectedProperty = useAuthStore((state) => state.setSelectedProperty);

  if (role !== 'superadmin') {
    return (
      <Badge
        variant="light"
        radius="sm"
        size="lg"
        leftSection={<Building2 size={14} />}
        className="border border-primary-200 normal-case"
      >
        {propertyLabel(userPropertyId) ?? 'No property'}
      </Badge>
    );
  }
  return (
    <Select
      aria-label="Property"
      w={240}
      data={PROPERTIES.map(({ value, label }) => ({ value, label }))}
      value={selectedPropertyId}
      placeholder="Select property"
      allowDeselect={false}
      rightSection={<ChevronDown size={16} />}
      rightSectionPointerEvents="none"
      // Picking the selected option again reports no value: keep the selection.
      onChange={(value) => {
        if (value) setSelectedProperty(value);
      }}
    />
  );
}

function CaptionCard() {
  const userPropertyId = useAuthStore((state) => state.userPropertyId);
  const selectedPropertyId = useAuthStore((state) => state.selectedPropertyId);
  const label = propertyLabel(selectedPropertyId || userPropertyId) ?? 'No property selected';
  return (
    <section
      aria-label="Property at work"
      className="rounded-lg border border-primary-200 bg-gradient-to-r from-primary-50 to-primary-100 px-3 py-2"
    >
      <Text className="text-[11px] uppercase tracking-wider text-primary-600">Property</Text>
      {/* Small enough that "No property selected" fits the navigation's width. */}
      <Text size="sm" fw={600} truncate="end" title={label} className="text-primary-700">
        {label}
      </Text>
    </section>
  );
}

/** The frame of every signed-in page. It keeps no state of its own. */
export function AdminLayout() {
  const role = useAuthStore((state) => state.role);
  const logout = useAuthStore((state) => state.logout);
  const { pathname } = useLocation();
  const navigate = useNavigate();

  return (
    <div>
      <header
        className={`${FRAME} inset-x-0 top-0 z-[100] flex h-16 items-center justify-between border-b px-6 shadow-sm`}
      >
        <Brand />
        <PropertyControl />
      </header>

      {/* Below 48em the column spans the window and lies over the main area. */}
      <nav className={`${FRAME} bottom-0 left-0 top-16 z-[101] flex w-full flex-col border-r p-3 md:w-60`}>
        <CaptionCard />
        <Divider my="sm" />
        {/* Entries scroll up and down only; the 4 px that a hovered entry moves
            right is kept free at the column's edge, so it is never cut. */}
        <ScrollArea className="min-h-0 flex-1" scrollbars="y">
          <nav aria-label="Main" className="pr-1">
            {visibleNavItems(role).map(({ label, icon: Icon, path }) => {
              const active = isNavItemActive(path, pathname);
              return (
                <NavLink
                  key={path}
                  component={Link}
                  to={path}
                  label={label}
                  leftSection={<Icon size={18} />}
                  active={active}
                  aria-current={active ? 'page' : undefined}
                  variant="filled"
                  className={ENTRY}
                />
              );
            })}
          </nav>
        </ScrollArea>
        <div className="border-t border-gray-200 pt-3">
          <div className="flex items-center gap-2 px-3 pb-2">
            <span className="h-2 w-2 rounded-full bg-green-500 animate-pulse" />
            <Text size="sm" c="dimmed">
              System Online
            </Text>
          </div>
          <NavLink
            component="button"
            label="Log Out"
            leftSection={<LogOut size={18} />}
            className="rounded-lg text-red-600 transition-all duration-200 hover:translate-x-1 hover:bg-red-50"
            onClick={() => {
              logout();
              navigate('/login', { replace: true });
            }}
          />
          <Text ta="center" className="text-[10px] text-gray-400">
            v2.0.1
          </Text>
        </div>
      </nav>

      <main className="min-h-dvh bg-gray-50 p-5 pt-[84px] md:pl-[260px]">
        <div className="animate-fadeIn">
          <Outlet />
        </div>
      </main>
    </div>
  );
}
