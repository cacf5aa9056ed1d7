import { notifications } from '@mantine/notifications';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge } from './bridge';
import { EventChannel } from './eventChannel';
import { runStartupUpdate } from './startupUpdate';
import { checkForUpdate, Update } from './update';

type Handler = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

/** A stand-in for the shell's page script: callbacks and recorded calls. */
function installBridge(handler: Handler) {
  const callbacks = new Map<number, (message: unknown) => void>();
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  let next = 1;
  const bridge: DesktopBridge = {
    invoke: <T>(cmd: string, args: Record<string, unknown> = {}) => {
      const sent = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      calls.push({ cmd, args: sent });
      return handler(cmd, sent) as Promise<T>;
    },
    transformCallback: (callback) => {
      callbacks.set(next, callback);
      return next++;
    },
    unregisterCallback: (id) => {
      callbacks.delete(id);
    },
  };
  window.desktopBridge = bridge;
  const send = (channel: string, message: unknown) => {
    const id = Number(channel.replace('__CHANNEL__:', ''));
    callbacks.get(id)?.(message);
  };
  return { calls, callbacks, send };
}

const metadata = {
  rid: 4,
  currentVersion: '0.1.1',
  version: '0.2.0',
  date: '2024-05-01T10:00:00Z',
  body: null,
  rawJson: { version: '0.2.0' },
};

afterEach(() => {
  delete window.desktopBridge;
  vi.restoreAllMocks();
});

describe('EventChannel', () => {
  const cases: { name: string; arrivals: object[]; delivered: string[]; open: boolean }[] = [
    {
      name: '1, 0, end 2: both in order, then unregistered',
      arrivals: [
        { index: 1, message: 'b' },
        { index: 0, message: 'a' },
        { index: 2, end: true },
      ],
      delivered: ['a', 'b'],
      open: false,
    },
    {
      name: 'end before the last message is held until it has been handed on',
      arrivals: [
        { index: 0, message: 'a' },
        { index: 2, end: true },
        { index: 1, message: 'b' },
      ],
      delivered: ['a', 'b'],
      open: false,
    },
    {
      name: 'a gap keeps what follows it waiting',
      arrivals: [
        { index: 1, message: 'b' },
        { index: 2, message: 'c' },
      ],
      delivered: [],
      open: true,
    },
    {
      name: 'end of an empty channel closes it at once',
      arrivals: [{ index: 0, end: true }],
      delivered: [],
      open: false,
    },
  ];
  it.each(cases)('$name', ({ arrivals, delivered, open }) => {
    const bridge = installBridge(() => Promise.resolve(null));
    const seen: unknown[] = [];
    const channel = new EventChannel<string>((message) => seen.push(message));
    for (const arrival of arrivals) bridge.send(channel.toJSON(), arrival);
    expect(seen).toEqual(delivered);
    expect(bridge.callbacks.has(channel.id)).toBe(open);
  });

  it('serialises to the channel form, also inside JSON', () => {
    installBridge(() => Promise.resolve(null));
    const channel = new EventChannel();
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);
  });

  it('hands messages to a replaced message function', () => {
    const bridge = installBridge(() => Promise.resolve(null));
    const channel = new EventChannel<string>();
    const seen: string[] = [];
    channel.onmessage = (message) => seen.push(message);
    bridge.send(channel.toJSON(), { index: 0, message: 'x' });
    expect(seen).toEqual(['x']);
  });
});

describe('Update', () => {
  it('check sends the options with headers as sorted lower-case pairs', async () => {
    const bridge = installBridge(() => Promise.resolve(metadata));
    const update = await checkForUpdate({ headers: { 'X-B': '2', 'X-A': '1' }, timeout: 30 });
    expect(bridge.calls).toEqual([
      {
        cmd: 'plugin:updater|check',
        args: {
          headers: [
            ['x-a', '1'],
            ['x-b', '2'],
          ],
          timeout: 30,
        },
      },
    ]);
    expect(update).toMatchObject({ available: true, version: '0.2.0', rid: 4 });
  });

  it('check yields null when nothing is offered', async () => {
    installBridge(() => Promise.resolve(null));
    expect(await checkForUpdate()).toBeNull();
  });

  it('install before download fails without reaching the shell', async () => {
    const bridge = installBridge(() => Promise.resolve(null));
    const update = new Update(metadata);
    await expect(update.install()).rejects.toThrow('Update.install called before Update.download');
    expect(bridge.calls).toEqual([]);
  });

  it('download keeps the bytes id, install sends both and close releases both', async () => {
    const bridge = installBridge((cmd) => Promise.resolve(cmd === 'plugin:updater|download' ? 9 : null));
    const update = new Update(metadata);
    await update.download();
    expect(update.downloadedBytes).toBe(9);
    await update.install();
    expect(update.downloadedBytes).toBeUndefined();
    await update.download();
    await update.close();
    expect(bridge.calls.map((call) => [call.cmd, call.args])).toEqual([
      ['plugin:updater|download', { onEvent: expect.stringMatching(/^__CHANNEL__:\d+$/), rid: 4 }],
      ['plugin:updater|install', { updateRid: 4, bytesRid: 9 }],
      ['plugin:updater|download', { onEvent: expect.stringMatching(/^__CHANNEL__:\d+$/), rid: 4 }],
      ['plugin:resources|close', { rid: 9 }],
      ['plugin:resources|close', { rid: 4 }],
    ]);
  });
});

describe('runStartupUpdate', () => {
  let shown: Record<string, unknown>[];
  let updated: Record<string, unknown>[];
  let order: string[];

  beforeEach(() => {
    order = [];
    shown = [];
    updated = [];
    vi.spyOn(window, 'alert').mockImplementation((text) => {
      order.push(`alert ${String(text)}`);
    });
    vi.spyOn(notifications, 'show').mockImplementation((data) => {
      shown.push(data as unknown as Record<string, unknown>);
      order.push(`show ${String(data.title)}`);
      return '';
    });
    vi.spyOn(notifications, 'update').mockImplementation((data) => {
      updated.push(data as unknown as Record<string, unknown>);
      order.push(`update ${String(data.title)}`);
      return '';
    });
  });

  it('with no newer release: alert, checking, then up to date for 3 s', async () => {
    installBridge(() => Promise.resolve(null));
    await runStartupUpdate();
    expect(order).toEqual(['alert Updater started', 'show Checking for updates', 'update Brimhale OS is up to date']);
    expect(shown[0]).toEqual({
      id: 'update-check',
      title: 'Checking for updates',
      message: 'Checking for a new version of Brimhale OS...',
      autoClose: false,
    });
    expect(updated[0]).toEqual({
      id: 'update-check',
      title: 'Brimhale OS is up to date',
      message: 'You are running the latest version.',
      autoClose: 3000,
    });
  });

  it('with a release: one notification per stage and one log line per piece', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    let channel = '';
    const bridge = installBridge((cmd, args) => {
      if (cmd === 'plugin:updater|check') return Promise.resolve(metadata);
      channel = String(args.onEvent);
      return new Promise(() => {}); // the process ends during the install
    });
    void runStartupUpdate();
    await vi.waitFor(() => expect(channel).not.toBe(''));
    const events = [
      { event: 'Started', data: { contentLength: null } },
      { event: 'Progress', data: { chunkLength: 10 } },
      { event: 'Progress', data: { chunkLength: 5 } },
      { event: 'Finished' },
    ];
    events.forEach((message, index) => bridge.send(channel, { index, message }));
    expect(order).toEqual([
      'alert Updater started',
      'show Checking for updates',
      'show Update available',
      'show Downloading update',
      'show Update downloaded',
    ]);
    expect(shown.slice(1).map((n) => [n.message, n.autoClose, n.id])).toEqual([
      ['Version 0.2.0 is available. Downloading...', false, undefined],
      ['Downloading update bytes...', false, undefined],
      ['Installing update...', false, undefined],
    ]);
    expect(log.mock.calls).toEqual([['Downloaded 10 bytes'], ['Downloaded 5 bytes']]);
    expect(bridge.calls.map((call) => call.cmd)).toEqual([
      'plugin:updater|check',
      'plugin:updater|download_and_install',
    ]);
    expect(bridge.calls[1].args.rid).toBe(4);
  });

  it('a failing step ends in the red notification with the shell text', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    installBridge((cmd) =>
      cmd === 'plugin:updater|check' ? Promise.resolve(metadata) : Promise.reject('The signature verification failed'),
    );
    await expect(runStartupUpdate()).resolves.toBeUndefined();
    expect(shown.at(-1)).toEqual({
      title: 'Update check failed',
      message: 'The signature verification failed',
      color: 'red',
      autoClose: false,
    });
    expect(error).toHaveBeenCalledWith('Update check failed:', 'The signature verification failed');
  });

  it('outside the desktop app the check fails in red with the script error', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await runStartupUpdate();
    expect(order).toEqual(['alert Updater started', 'show Checking for updates', 'show Update check failed']);
    expect(String(shown.at(-1)?.message)).toMatch(/^Error: The desktop shell is not available/);
    expect(shown.at(-1)?.color).toBe('red');
  });

  it('the check starts only after the alert is dismissed', async () => {
    const bridge = installBridge(() => Promise.resolve(null));
    vi.mocked(window.alert).mockImplementation(() => {
      expect(bridge.calls).toEqual([]);
      expect(shown).toEqual([]);
    });
    await runStartupUpdate();
    expect(bridge.calls).toHaveLength(1);
  });
});
