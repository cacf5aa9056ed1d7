import { desktopBridge } from './bridge';

interface ChannelMessage<T> {
  index: number;
  message?: T;
  end?: boolean;
}

/**
 * The page's end of a shell event channel: messages are handed on in index
 * order, whatever order they arrive in, and the callback is unregistered
 * once the end and every message before it have arrived.
 */
export class EventChannel<T = unknown> {
  readonly id: number;
  #onmessage: (message: T) => void;
  #nextIndex = 0;
  #early = new Map<number, T>();
  #endIndex: number | undefined;

  constructor(onmessage?: (message: T) => void) {
    this.#onmessage = onmessage ?? (() => {});
    const bridge = desktopBridge();
    this.id = bridge.transformCallback((raw) => this.#receive(raw as ChannelMessage<T>));
  }

  get onmessage(): (message: T) => void {
    return this.#onmessage;
  }

  set onmessage(handler: (message: T) => void) {
    this.#onmessage = handler;
  }

  #receive(raw: ChannelMessage<T>) {
    if (raw.end) {
      if (raw.index === this.#nextIndex) this.#close();
      else this.#endIndex = raw.index;
      return;
    }
    if (raw.index !== this.#nextIndex) {
      this.#early.set(raw.index, raw.message as T);
      return;
    }
    this.#onmessage(raw.message as T);
    this.#nextIndex += 1;
    while (this.#early.has(this.#nextIndex)) {
      const next = this.#early.get(this.#nextIndex) as T;
      this.#early.delete(this.#nextIndex);
      this.#onmessage(next);
      this.#nextIndex += 1;
    }
    if (this.#nextIndex === this.#endIndex) this.#close();
  }

  #close() {
    desktopBridge().unregisterCallback(this.id);
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  toString(): string {
    return this.toJSON();
  }
}
