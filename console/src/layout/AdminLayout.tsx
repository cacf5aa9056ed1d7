import { AppShell, Badge, Divider, NavLink, ScrollArea, Select, Text } from '@mantine/core';
import { Building2, ChevronDown, LogOut } from 'lucide-react';
import { Link, Outlet, useLocation, useNavigate } from 'react-router';
import { PROPERTIES, propertyLabel } from '../auth/properties';
import { useAuthStore } from '../auth/useAuthStore';
import { isNavItemActive, visibleNavItems } from './navItems';

const ENTRY =
  'rounded-lg transition-all duration-200 hover:translate-x-1 hover:bg-[#f8f9fa] ' +
  'data-[active]:bg-primary-600 data-[active]:text-white data-[active]:font-semibold data-[active]:hover:bg-primary-700';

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
    <AppShell header={{ height: 64 }} navbar={{ width: 240, breakpoint: 'sm' }} padding={20}>
      <AppShell.Header className="flex items-center justify-between px-6 shadow-sm">
        <Brand />
        <PropertyControl />
      </AppShell.Header>

      <AppShell.Navbar p="sm">
        <AppShell.Section>
          <CaptionCard />
        </AppShell.Section>
        <Divider my="sm" />
        <AppShell.Section grow component={ScrollArea}>
          <nav aria-label="Main">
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
        </AppShell.Section>
        <AppShell.Section className="border-t border-gray-200 pt-3">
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
        </AppShell.Section>
      </AppShell.Navbar>

      <AppShell.Main className="bg-gray-50">
        <div className="animate-fadeIn">
          <Outlet />
        </div>
      </AppShell.Main>
    </AppShell>
  );
}
