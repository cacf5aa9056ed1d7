import { QueryClient } from '@tanstack/react-query';

// One cache for the life of the page. Reads are tried once more; leaving and
// returning to the window reloads nothing. The rest are the library's defaults
// the pages rely on: stale at once, dropped five minutes after last use,
// changes never retried.
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { retry: 1, refetchOnWindowFocus: false },
  },
});
