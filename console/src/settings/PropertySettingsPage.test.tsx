import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { API, server } from '../test/server';
import { pressTwice, renderApp, settleRequests } from '../test/renderApp';
import { signInAs } from '../test/inventory';
import { recordNotifications } from '../test/notifications';
import { refusal } from '../test/serviceLog';
import { fakeSettings, settingsOf } from '../test/staff';

const user = userEvent.setup({ delay: null });
const STORED = settingsOf({
  contactEmail: 'front@larkspur.test',
  contactPhone: '+254700111222',
  address: null,
  checkInTime: '14:00:00',
  checkOutTime: '10:30:00',
});

async function openSettings() {
  renderApp('/settings');
  await screen.findByRole('heading', { name: 'Property Settings - Larkspur Hotel' });
}

it('fills the form with the times cut to HH:mm and saves every field back', async () => {
  signInAs('admin');
  const service = fakeSettings({ home: STORED });
  const shown = recordNotifications();
  await openSettings();
  expect(screen.getByText('Contact details and check-in/out times.')).toBeInTheDocument();
  await waitFor(() => expect(screen.getByLabelText('Check-in time (HH:mm)')).toHaveValue('14:00'));
  expect(screen.getByLabelText('Address')).toHaveValue('');
  expect(screen.queryByText('C2B Setup')).not.toBeInTheDocument();

  await user.clear(screen.getByLabelText('Contact phone'));
  await user.type(screen.getByLabelText('Contact phone'), '0700111222');
  await user.click(screen.getByRole('button', { name: 'Save' }));
  await waitFor(() => expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'Settings saved.' }));
  expect(service.calls.find((c) => c.method === 'PATCH')?.body).toEqual({
    contactEmail: 'front@larkspur.test',
    contactPhone: '0700111222',
    address: '',
    checkInTime: '14:00',
    checkOutTime: '10:30',
  });
  // The reload fills the form with what the service now holds.
  await waitFor(() => expect(service.calls.filter((c) => c.method === 'GET')).toHaveLength(2));
  await waitFor(() => expect(screen.getByLabelText('Contact phone')).toHaveValue('0700111222'));
});

it('keeps what was typed when a save is refused', async () => {
  signInAs('admin');
  fakeSettings({ home: STORED });
  server.use(http.patch(`${API}/admin/property`, () => refusal("The field 'checkInTime' must be a time.")));
  const shown = recordNotifications();
  await openSettings();
  await waitFor(() => expect(screen.getByLabelText('Check-in time (HH:mm)')).toHaveValue('14:00'));
  await user.clear(screen.getByLabelText('Check-in time (HH:mm)'));
  await user.type(screen.getByLabelText('Check-in time (HH:mm)'), '25:00{Enter}');
  await waitFor(() =>
    expect(shown.at(-1)).toMatchObject({ color: 'red', message: "The field 'checkInTime' must be a time." }),
  );
  expect(screen.getByLabelText('Check-in time (HH:mm)')).toHaveValue('25:00');
});

it('shows a staff user every field disabled and no Save', async () => {
  signInAs('staff');
  fakeSettings({ home: STORED });
  await openSettings();
  expect(screen.getByText('View-only - ask an admin to make changes.')).toBeInTheDocument();
  for (const label of [
    'Contact email',
    'Contact phone',
    'Address',
    'Check-in time (HH:mm)',
    'Check-out time (HH:mm)',
  ]) {
    expect(screen.getByLabelText(label)).toBeDisabled();
  }
  expect(screen.queryByRole('button', { name: 'Save' })).not.toBeInTheDocument();
});

it('registers the callbacks for a superadmin, and sends nothing for an empty address', async () => {
  signInAs('superadmin', 'b3ac1eab-5b2d-4e2a-9c1a-111111111111');
  const service = fakeSettings({ home: STORED });
  const shown = recordNotifications();
  await openSettings();
  expect(screen.getByText('Contact details and check-in/out times.')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Register with Daraja' }));
  await settleRequests();
  expect(service.calls.filter((c) => c.method === 'POST')).toEqual([]);
  expect(shown).toEqual([]);

  await user.type(screen.getByLabelText('Public base URL'), ' https://hotel.example ');
  await user.click(screen.getByRole('button', { name: 'Register with Daraja' }));
  await waitFor(() =>
    expect(shown.at(-1)).toMatchObject({ color: 'green', message: 'C2B URLs registered with Daraja.' }),
  );
  const post = service.calls.find((c) => c.method === 'POST');
  expect(post).toMatchObject({
    path: '/admin/mpesa/register-c2b-urls',
    search: '',
    body: { baseUrl: ' https://hotel.example ' },
  });
  expect(screen.getByLabelText('Public base URL')).toHaveValue(' https://hotel.example ');
});

it.each([
  ['Save', 'PATCH'],
  ['Register with Daraja', 'POST'],
])('sends "%s" once however fast it is pressed twice', async (button, method) => {
  signInAs('superadmin', 'b3ac1eab-5b2d-4e2a-9c1a-111111111111');
  const service = fakeSettings({ home: STORED });
  await openSettings();
  await waitFor(() => expect(screen.getByLabelText('Check-in time (HH:mm)')).toHaveValue('14:00'));
  await user.type(screen.getByLabelText('Public base URL'), 'https://hotel.example');
  pressTwice(screen.getByRole('button', { name: button }));
  const sent = () => service.calls.filter((c) => c.method === method);
  await waitFor(() => expect(sent()).toHaveLength(1));
  await settleRequests();
  expect(sent()).toHaveLength(1);
});
