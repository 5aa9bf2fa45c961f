// async.js: verbit's one-call functions run in a worker, for callers that must not block: each
// call is posted to the worker (a worker thread in Node, a module worker in browsers), and its
// result or its VerbitError comes back as a promise.
import { VerbitError } from './verbit.js';

const kWorkerScript = new URL('./verbit-worker.js', import.meta.url);
const inNode = typeof process === 'object' && !!(process.versions && process.versions.node);

// The worker behind one interface: post, hear, hearFailure, hold (keep the process alive while
// calls wait, in Node) and end.
async function startWorker() {
  if (inNode) {
    const threads = 'node:worker_threads';  // through a variable, so that a bundler for browsers leaves it alone
    const { Worker } = await import(threads);
    // Not the caller's flags (--input-type and the like), which need not suit the worker's script.
    const worker = new Worker(kWorkerScript, { execArgv: [] });
    worker.unref();
    return {
      post: (message) => worker.postMessage(message),
      hear: (listen) => worker.on('message', listen),
      hearFailure: (listen) => worker.on('error', listen),
      hold: (held) => (held ? worker.ref() : worker.unref()),
      end: () => worker.terminate(),
    };
  }
  const worker = new Worker(kWorkerScript, { type: 'module' });
  return {
    post: (message) => worker.postMessage(message),
    hear: (listen) => worker.addEventListener('message', (event) => listen(event.data)),
    hearFailure: (listen) => worker.addEventListener('error', (event) => listen(event.error || new Error(event.message))),
    hold() {},
    end: () => worker.terminate(),
  };
}

// What the worker is given for onCorrection when the caller listens: collect them and post them
// back with the result.
const kCollect = 'verbit:collect';

function failureOf(reply) {
  const { kind, code, message, facts } = reply.error;
  if (kind === 'VerbitError') return new VerbitError(code, message, facts);
  return kind === 'TypeError' ? new TypeError(message) : new Error(message);
}

/** A worker that runs encode, encodeBytes and decode away from the calling thread. Its one
 * dictionary ({ bytes, prose, name }, default verbit's own list) is loaded there once. */
export class VerbitWorker {
  #worker;
  #waiting = new Map();
  #next = 1;

  constructor(options = {}) {
    const { dictionary = null } = options;
    if (dictionary !== null && (typeof dictionary !== 'object' || dictionary.bytes === undefined)) {
      throw new TypeError('verbit: a worker\'s dictionary is { bytes, prose, name }, loaded in the worker');
    }
    this.#worker = startWorker().then((worker) => {
      worker.hear((reply) => this.#settle(reply));
      worker.hearFailure((e) => this.#failAll(e));
      worker.post({ id: 0, name: 'load', dictionary });
      return worker;
    });
    this.#worker.catch(() => {});
  }

  // A decode's corrections reach onCorrection here, as the main thread's decode hands them over
  // when its run ends, done or failed; a listener that throws fails the call with its exception.
  #settle(reply) {
    const waiting = this.#waiting.get(reply.id);
    if (!waiting) return;
    this.#waiting.delete(reply.id);
    this.#worker.then((worker) => worker.hold(this.#waiting.size > 0));
    try {
      if (waiting.onCorrection) for (const correction of reply.corrections || []) waiting.onCorrection(Object.freeze(correction));
    } catch (e) {
      waiting.reject(e);
      return;
    }
    if (reply.error) waiting.reject(failureOf(reply));
    else waiting.resolve(reply.result);
  }

  #failAll(e) {
    for (const waiting of this.#waiting.values()) waiting.reject(e);
    this.#waiting.clear();
  }

  async #call(name, input, options = {}) {
    if (options !== null && typeof options === 'object' && ('dictionary' in options || 'onMessage' in options)) {
      throw new TypeError('verbit: a worker\'s calls take no dictionary or onMessage: give the dictionary to the worker');
    }
    // A function cannot be posted: the worker is asked to collect the corrections instead, and any
    // other value goes as it is, for the worker's decode to refuse as decode refuses it.
    let onCorrection = null;
    if (options !== null && typeof options === 'object' && typeof options.onCorrection === 'function') {
      ({ onCorrection, ...options } = options);
      options.onCorrection = kCollect;
    }
    const worker = await this.#worker;
    return new Promise((resolve, reject) => {
      const id = this.#next++;
      this.#waiting.set(id, { resolve, reject, onCorrection });
      worker.hold(true);
      worker.post({ id, name, input, options });
    });
  }

  /** encode() in the worker: the cover text as a string. */
  encode(data, options) { return this.#call('encode', data, options); }
  /** encodeBytes() in the worker. */
  encodeBytes(data, options) { return this.#call('encodeBytes', data, options); }
  /** decode() in the worker. */
  decode(text, options) { return this.#call('decode', text, options); }

  /** Ends the worker; calls still waiting fail. */
  async terminate() {
    this.#failAll(new VerbitError('USAGE', 'verbit: the worker was terminated.'));
    await (await this.#worker).end();
  }
}
