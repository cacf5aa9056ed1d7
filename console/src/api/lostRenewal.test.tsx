import { screen } from '@testing-library/react';
import { focusManager } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import { queryClient } from '../app/queryClient';
import { useAuthStore } from '../auth/useAuthStore';
import { fakeInventory, LARKSPUR, room, roomType, signInAs } from '../test/inventory';
import { renderApp } from '../test/renderApp';
import { API, server } from '../test/server';
import { makeToken } from '../test/tokens';

const DELUXE = roomType({ id: 'type-deluxe', name: 'Deluxe Room' });

/**
 * The service's side of a renewal whose answer is lost on the way back: it
 * rotates the pair, the connection drops, and the same refresh token shown
 * again soon after gets the pair it was rotated to. A live refresh token
 * rotates as usual; every admin call takes only the live access token.
 */
function serviceThatLosesTheFirstRenewal() {
  let generation = 2; // "token" and "refresh", the pair the user holds, were rotated to generation 2
  const renewals: unknown[] = [];
  const pair = () => ({
    accessToken: makeToken({ role: 'admin', propertyId: LARKSPUR, generation }),
    refreshToken: `refresh-${generation}`,
  });
  server.use(
    http.all(`${API}/admin/*`, ({ request }) => {
      if (request.headers.get('Authorization') === `Bearer ${pair().accessToken}`) return undefined;
      return HttpResponse.json(
        { success: false, error: { message: 'Your session has expired.', code: 'UNAUTHORIZED' } },
        { status: 401 },
      );
    }),
    http.post(`${API}/auth/refresh`, async ({ request }) => {
      const { refreshToken } = (await request.json()) as { refreshToken?: string };
      renewals.push(refreshToken);
      if (renewals.length === 1) return HttpResponse.error();
      if (refreshToken === 'refresh' && generation === 2) return HttpResponse.json({ success: true, data: pair() });
      if (refreshToken !== pair().refreshToken) return HttpResponse.json({ success: false }, { status: 401 });
      generation += 1;
      return HttpResponse.json({ success: true, data: pair() });
    }),
  );
  return { renewals, pair };
}

afterEach(() => {
  queryClient.clear();
  focusManager.setFocused(undefined);
});

it('keeps the user signed in when a renewal answer is lost, and the page shows its data after the repeat', async () => {
  signInAs('admin'); // its access token has expired on the service
  // The cache retries only while the window shows; jsdom's never does.
  focusManager.setFocused(true);
  fakeInventory({ roomTypes: [DELUXE], rooms: [room({ id: 'room-101', roomNumber: '101', roomTypeId: DELUXE.id })] });
  const service = serviceThatLosesTheFirstRenewal(); // answers ahead of the inventory

  // The console's own cache, which tries a failed read once more.
  const { router } = renderApp('/rooms', undefined, queryClient);

  expect(await screen.findByText('101', { selector: 'p' }, { timeout: 20000 })).toBeInTheDocument();
  expect(screen.getAllByText('Deluxe Room').length).toBeGreaterThan(0);
  expect(service.renewals.slice(0, 2)).toEqual(['refresh', 'refresh']);
  expect(useAuthStore.getState()).toMatchObject({ ...service.pair(), role: 'admin', userPropertyId: LARKSPUR });
  expect(router.state.location.pathname).toBe('/rooms');
});
