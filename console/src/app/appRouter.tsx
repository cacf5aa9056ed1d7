import { createBrowserRouter, Navigate, type RouteObject } from 'react-router';
import { AdminLayout } from '../layout/AdminLayout';
import { BookingsPage } from '../frontDesk/BookingsPage';
import { ContentPage } from '../content/ContentPage';
import { DashboardPage } from '../dashboard/DashboardPage';
import { InHouseGuestsPage } from '../inHouse/InHouseGuestsPage';
import { LoginPage } from '../auth/LoginPage';
import { MenuPage } from '../menu/MenuPage';
import { PaymentsPage } from '../payments/PaymentsPage';
import { PricingPage } from '../pricing/PricingPage';
import { PropertySettingsPage } from '../settings/PropertySettingsPage';
import { ReportsPage } from '../reports/ReportsPage';
import { RoomsPage } from '../rooms/RoomsPage';
import { RoomTypesPage } from '../roomTypes/RoomTypesPage';
import { SetPasswordPage } from '../auth/SetPasswordPage';
import { StaffPage } from '../staff/StaffPage';
import { requireAuth } from './requireAuth';
import { RootLayout } from './RootLayout';
import { RouteErrorView } from './RouteErrorView';

const signedInPages: Array<[string, () => React.JSX.Element]> = [
  ['dashboard', DashboardPage],
  ['bookings', BookingsPage],
  ['in-house', InHouseGuestsPage],
  ['room-types', RoomTypesPage],
  ['pricing', PricingPage],
  ['rooms', RoomsPage],
  ['content', ContentPage],
  ['staff', StaffPage],
  ['reports', ReportsPage],
  ['settings', PropertySettingsPage],
  ['menu', MenuPage],
  ['payments', PaymentsPage],
];

/** The paths of the pages under the main layout. */
export const signedInPaths = signedInPages.map(([path]) => path);

function NothingYet() {
  return null;
}

// Routes carry no role check: the navigation decides what each role is
// offered, and the pages that limit a role do it themselves.
export const appRoutes: RouteObject[] = [
  {
    path: '/',
    element: <RootLayout />,
    children: [
      { index: true, element: <Navigate to="/dashboard" replace /> },
      { path: 'login', element: <LoginPage /> },
      { path: 'set-password', element: <SetPasswordPage /> },
      {
        element: <AdminLayout />,
        loader: requireAuth,
        // The guard answers at once; there is nothing to show meanwhile.
        HydrateFallback: NothingYet,
        children: signedInPages.map(([path, Page]) => ({ path, element: <Page />, errorElement: <RouteErrorView /> })),
      },
    ],
  },
];

export const appRouter = createBrowserRouter(appRoutes);
