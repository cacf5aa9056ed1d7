import { StrictMode, useEffect } from 'react';
import { MantineProvider } from '@mantine/core';
import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from 'react-router';
import { appRouter } from './appRouter';
import { NotificationsHost } from './NotificationsHost';
import { queryClient } from './queryClient';
import { runStartupUpdate } from './startupUpdate';
import { appTheme } from './theme';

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
        <MantineProvider theme={appTheme} defaultColorScheme="light">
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
