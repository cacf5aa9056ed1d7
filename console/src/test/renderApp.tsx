import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render } from '@testing-library/react';
import { createBrowserRouter, type RouteObject } from 'react-router';
import { RouterProvider } from 'react-router';
import { appRoutes } from '../app/appRouter';
import { appTheme } from '../app/theme';

let shownCache: QueryClient | null = null;

/**
 * Fetches every query on screen again and resolves once all are answered. A
 * request that the page sent before has reached the fake service by then, so
 * a test can check that an action sent nothing without waiting for a time.
 */
export async function settleRequests() {
  await act(() => shownCache!.refetchQueries({ type: 'active' }));
}

/**
 * Two presses in one task: nothing is answered or drawn in between, so the
 * second finds the button as the first did, before it shows as busy.
 */
export function pressTwice(button: HTMLElement) {
  fireEvent.click(button);
  fireEvent.click(button);
}

export interface Visit {
  path: string;
  action: string;
}

/**
 * Opens the console's routes at `path` over jsdom's real History API, as the
 * webview would after a (re)load, and records every location the router
 * settles on with how it got there. Reads are not tried again unless a
 * cache is given.
 */
export function renderApp(
  path: string,
  routes: RouteObject[] = appRoutes,
  cache: QueryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } }),
) {
  window.history.replaceState(null, '', path);
  const historyLengthAtStart = window.history.length;
  const router = createBrowserRouter(routes);
  // Locations the router committed after the first, and the paths it
  // started to load (a redirect by a loader never commits its own path).
  const visits: Visit[] = [];
  const loading: string[] = [];
  let committed = router.state.location.key;
  router.subscribe((state) => {
    const pending = state.navigation.location?.pathname;
    if (pending && loading.at(-1) !== pending) loading.push(pending);
    if (state.location.key !== committed) {
      committed = state.location.key;
      visits.push({ path: state.location.pathname, action: state.historyAction });
    }
  });
  const queryClient = cache;
  shownCache = queryClient;
  const view = render(
    <MantineProvider theme={appTheme} env="test">
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>
    </MantineProvider>,
  );
  return { ...view, router, queryClient, visits, loading, historyLengthAtStart };
}
