// async.d.ts: the types of verbit/async (async.js).
import type { EncodeOptions, DecodeOptions } from './index.js';

/** A worker's one dictionary, loaded there once: a word list, or prose with prose: true. */
export interface WorkerDictionary {
  bytes: Uint8Array | ArrayBuffer | string;
  prose?: boolean;
  name?: string;
}

/** Options of a call in the worker: those of encode() and decode() but the dictionary (the
 * worker's) and onMessage. A decode's onCorrection runs on the caller's thread, with each
 * correction, just before the promise settles. */
export type WorkerEncodeOptions = Omit<EncodeOptions, 'dictionary' | 'onMessage' | 'verbose'>;
export type WorkerDecodeOptions = Omit<DecodeOptions, 'dictionary' | 'onMessage' | 'verbose'>;

/** encode, encodeBytes and decode run in a worker; each gives a promise of its result, or
 * rejects with the VerbitError. */
export class VerbitWorker {
  constructor(options?: { dictionary?: WorkerDictionary | null });
  encode(data: Uint8Array | ArrayBuffer | ArrayBufferView | string, options?: WorkerEncodeOptions): Promise<string>;
  encodeBytes(data: Uint8Array | ArrayBuffer | ArrayBufferView | string, options?: WorkerEncodeOptions): Promise<Uint8Array>;
  decode(text: Uint8Array | ArrayBuffer | ArrayBufferView | string, options?: WorkerDecodeOptions): Promise<Uint8Array>;
  terminate(): Promise<void>;
}
