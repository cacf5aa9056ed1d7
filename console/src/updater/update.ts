import { invoke } from './bridge';
import { EventChannel } from './eventChannel';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface CheckOptions {
  headers?: HeadersInit;
  timeout?: number;
  proxy?: string;
  target?: string;
  allowDowngrades?: boolean;
}

export interface DownloadOptions {
  headers?: HeadersInit;
  timeout?: number;
}

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

/** Header forms become [name, value] pairs (names lower-cased, sorted). */
function withHeaderPairs<T extends { headers?: HeadersInit }>(options: T | undefined): Record<string, unknown> {
  if (!options) return {};
  const { headers, ...rest } = options;
  if (headers === undefined) return rest;
  return { ...rest, headers: Array.from(new Headers(headers).entries()) };
}

/** An offered release held by the shell under `rid`. */
export class Update {
  readonly available = true;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;
  readonly rid: number;
  downloadedBytes: number | undefined;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rawJson = metadata.rawJson;
  }

  async download(onEvent?: (event: DownloadEvent) => void, options?: DownloadOptions): Promise<void> {
    const channel = new EventChannel<DownloadEvent>(onEvent);
    this.downloadedBytes = await invoke<number>('plugin:updater|download', {
      onEvent: channel,
      rid: this.rid,
      ...withHeaderPairs(options),
    });
  }

  async install(): Promise<void> {
    if (this.downloadedBytes === undefined) throw new Error('Update.install called before Update.download');
    await invoke<null>('plugin:updater|install', { updateRid: this.rid, bytesRid: this.downloadedBytes });
    this.downloadedBytes = undefined;
  }

  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void, options?: DownloadOptions): Promise<void> {
    const channel = new EventChannel<DownloadEvent>(onEvent);
    await invoke<null>('plugin:updater|download_and_install', {
      onEvent: channel,
      rid: this.rid,
      ...withHeaderPairs(options),
    });
  }

  async close(): Promise<void> {
    if (this.downloadedBytes !== undefined) {
      await invoke<null>('plugin:resources|close', { rid: this.downloadedBytes });
      this.downloadedBytes = undefined;
    }
    await invoke<null>('plugin:resources|close', { rid: this.rid });
  }
}

/** The offered release, or null when none is to be offered. */
export async function checkForUpdate(options?: CheckOptions): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>('plugin:updater|check', withHeaderPairs(options));
  return metadata ? new Update(metadata) : null;
}
