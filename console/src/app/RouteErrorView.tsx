import { Alert, Button, Stack, Title } from '@mantine/core';
import { TriangleAlert } from 'lucide-react';
import { isRouteErrorResponse, useRouteError } from 'react-router';

const FALLBACK = 'Something went wrong loading this page.';

function describe(error: unknown): string {
  if (isRouteErrorResponse(error)) return error.statusText || FALLBACK;
  if (error instanceof Error) return error.message;
  return FALLBACK;
}

/** Shown in place of a signed-in page that failed while rendering. */
export function RouteErrorView() {
  const error = useRouteError();
  return (
    <Stack align="flex-start" p="md">
      <Title order={3}>This page hit a snag</Title>
      <Alert variant="light" color="red" title="Error" icon={<TriangleAlert size={18} />}>
        {describe(error)}
      </Alert>
      {/* A history step of zero reloads the console at the same address. */}
      <Button variant="light" onClick={() => window.history.go(0)}>
        Reload this page
      </Button>
    </Stack>
  );
}
