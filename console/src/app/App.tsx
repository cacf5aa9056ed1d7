import { StrictMode, useEffect } from 'react';
import { MantineProvider } from '@mantine/core';
import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from 'react-router';
import { connectTokenStore } from '../api/client';
import { authTokenStore } from '../auth/useAuthStore';
import { runStartupUpdate } from '../updater/startupUpdate';
import { appRouter } from './appRouter';
import { NotificationsHost } from './NotificationsHost';
import { queryClient } from './queryClient';
import { appTheme } from './theme';

// Every request reads its bearer token from the sign-in store.
connectTokenStore(authTokenStore);

// Sits outside the strict-mode tree, whose doubled effects would start the
// update check twice.
function StartupUpdate() {
  useEffect(() => {
    void runStartupUpdate();
  }, []);
  return null;
}

export function App() {
  return (
    <>
      <StrictMode>
        {/* The provider writes every theme variable, defaults included, so the
            library's sheet of default variables is not shipped. */}
        <MantineProvider theme={appTheme} defaultColorScheme="light" deduplicateCssVariables={false}>
          <NotificationsHost />
          <QueryClientProvider client={queryClient}>
            <RouterProvider router={appRouter} />
          </QueryClientProvider>
        </MantineProvider>
      </StrictMode>
      <StartupUpdate />
    </>
  );
}
