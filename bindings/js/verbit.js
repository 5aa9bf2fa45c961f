// verbit.js: the npm package's interface (encode and decode whole buffers, dictionaries, streaming
// encoders and decoders, errors) over the library's C interface, compiled to WebAssembly.
import createVerbitWasm, { wasmBase64 } from './verbit-wasm.js';

const kStatusNames = ['OK', 'USAGE', 'MEMORY', 'READ', 'WRITE', 'DICTIONARY', 'WORD_NOT_FOUND', 'DAMAGED'];
const kProse = 1;
const kEncodeOnly = 2;
const kDecodeOnly = 4;
// Bytes handed to the library, and taken from it, at a time: the memory of a stream stays this
// size whatever the size of its chunks.
const kWindow = 1 << 20;
// Bytes of a text the library's decoder holds before it tells a checked text from a plain one.
const kSniffBytes = 4 * 1024;

// The WebAssembly module travels inside this entry as base64 (see README.md: one file works
// unchanged in Node, in browsers, in workers and under a policy that forbids fetching); the
// CommonJS entry is given the bytes of verbit.wasm beside it, and the entry that loads that file
// is given its URL.
function fromBase64(text) {
  if (typeof Buffer === 'function') return new Uint8Array(Buffer.from(text, 'base64'));
  const values = new Uint8Array(128);
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for (let i = 0; i < alphabet.length; i++) values[alphabet.charCodeAt(i)] = i;
  let end = text.length;
  while (end > 0 && text[end - 1] === '=') end--;
  const bytes = new Uint8Array(Math.floor((end * 3) / 4));
  let at = 0;
  for (let i = 0; i < end; i += 4) {
    const n = (values[text.charCodeAt(i)] << 18) | (values[text.charCodeAt(i + 1)] << 12) |
              (values[text.charCodeAt(i + 2)] << 6) | values[text.charCodeAt(i + 3)];
    bytes[at++] = n >> 16;
    if (at < bytes.length) bytes[at++] = (n >> 8) & 255;
    if (at < bytes.length) bytes[at++] = n & 255;
  }
  return bytes;
}

// Who listens to the library's messages and written bytes, by the number handed to it as context.
// A listener that throws must not unwind through the library's frames: its first exception is
// kept, and thrown when the library's call has returned.
const listeners = new Map();
let nextListener = 1;

function checkListenerType(hear) {
  if (hear !== undefined && hear !== null && typeof hear !== 'function') {
    throw new TypeError(`verbit: onMessage must be a function, not ${shown(hear)}`);
  }
  return hear;
}

function addListener(hear) {
  if (hear === undefined || hear === null) return 0;
  checkListenerType(hear);
  const id = nextListener++;
  listeners.set(id, { hear, error: null });
  return id;
}

// Throws what the listener threw since the last look.
function checkListener(id) {
  const listener = listeners.get(id);
  if (!listener || listener.error === null) return;
  const { error } = listener;
  listener.error = null;
  throw error;
}

function withListener(hear, body) {
  const id = addListener(hear);
  try {
    const result = body(id);
    checkListener(id);
    return result;
  } finally {
    listeners.delete(id);
  }
}

function tell(context, value) {
  const listener = listeners.get(context);
  if (!listener || listener.error !== null) return;
  try {
    listener.hear(value());
  } catch (e) {
    listener.error = e;
  }
}

// The module made ready from a compiled WebAssembly.Module. Instantiation is synchronous, so the
// factory has run the library's start by the time it returns; its promise is not needed.
function instantiate(compiled) {
  let failure = null;
  const made = {
    instantiateWasm(imports, receive) {
      try {
        receive(new WebAssembly.Instance(compiled, imports), compiled);
      } catch (e) {
        failure = e;
      }
      return {};
    },
    verbitMessage(context, text) { tell(context, () => cString(text)); },
    verbitWrite(context, bytes, size) {
      tell(context, () => made.HEAPU8.slice(bytes, bytes + size));
      return 0;
    },
  };
  createVerbitWasm(made).catch(() => {});
  if (failure !== null) throw failure;
  if (!made.calledRun) throw new Error('verbit: the WebAssembly module did not start');
  compiledModule = compiled;
  startSize = made.HEAPU8.length;
  return made;
}

// WebAssembly memory grows and never shrinks: a big dictionary, once freed, would leave its room
// held for the process's life. So when nothing lives in the instance any more (no dictionary, no
// run, no call under way) and its memory has grown past twice its start, a new instance is made
// from the same compiled module, and the old one's memory goes to the garbage collector.
let compiledModule = null;
let startSize = 0;
let liveObjects = 0;

function madeLive() { liveObjects++; }

function released() {
  liveObjects--;
  if (liveObjects !== 0 || wasm.HEAPU8.length <= 2 * startSize) return;
  try {
    wasm = instantiate(compiledModule);
  } catch (e) {
    void e;  // no room for another instance now: the old one serves on
  }
}

// The bytes this entry holds, or null when they are a file to load (wasmBase64 is then its URL).
function wasmBytes() {
  if (typeof wasmBase64 === 'string') return fromBase64(wasmBase64);
  return wasmBase64 instanceof Uint8Array ? wasmBase64 : null;
}

async function loadWasmFile(location) {
  if (typeof process === 'object' && process.versions && process.versions.node && location.protocol === 'file:') {
    // Named through a variable, so that a bundler for browsers leaves it alone.
    const files = 'node:fs/promises';
    const { readFile } = await import(files);
    return WebAssembly.compile(await readFile(location));
  }
  const response = await fetch(location);
  if (!response.ok) throw new Error(`verbit: cannot load ${location}: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The instance: made at import where the bytes are here and compiling them at once is allowed
// (Node, workers, a module of this size); else by init(), and every call before it says so.
let wasm = null;
let whyNotReady = null;
try {
  const bytes = wasmBytes();
  if (bytes !== null) wasm = instantiate(new WebAssembly.Module(bytes));
  else whyNotReady = 'this entry loads verbit.wasm, which init() does';
} catch (e) {
  whyNotReady = `compiling it at once failed: ${e && e.message ? e.message : e}`;
}
let loading = null;

function needModule() {
  if (wasm === null) {
    throw new VerbitError('NOT_READY', `verbit: the WebAssembly module is not ready (${whyNotReady}): ` +
                          'await init() before the first call.');
  }
}

/** Makes the WebAssembly module ready, compiling it asynchronously where it was not at import;
 * resolved at once where it was. Calls before it throw a VerbitError with code NOT_READY. */
export function init() {
  if (wasm !== null) return Promise.resolve();
  // A load that failed (a file not served) is tried again by the next init().
  loading ??= (async () => {
    const bytes = wasmBytes();
    const compiled = bytes !== null ? await WebAssembly.compile(bytes) : await loadWasmFile(wasmBase64);
    wasm = instantiate(compiled);
    version = cString(wasm._verbit_version());
  })().catch((e) => {
    loading = null;
    throw e;
  });
  return loading;
}

/** Resolved once the WebAssembly module is ready: at once where the import made it so, else when
 * init(), started by the import, is done. */
export const ready = init();
ready.catch(() => {});

const utf8 = new TextDecoder();
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const utf8Encoder = new TextEncoder();

function cBytes(at) {
  if (at === 0) return null;
  const heap = wasm.HEAPU8;
  let end = at;
  while (heap[end] !== 0) end++;
  return heap.slice(at, end);
}

function cString(at) {
  const bytes = cBytes(at);
  return bytes === null ? null : utf8.decode(bytes);
}

// Memory of the WebAssembly module, freed by free() whatever the body does.
function withMemory(size, body) {
  const at = wasm._malloc(Math.max(size, 1));
  if (at === 0) throw memoryError();
  try {
    return body(at);
  } finally {
    wasm._free(at);
  }
}

function withBytes(bytes, body) {
  return withMemory(bytes.length + 1, (at) => {
    wasm.HEAPU8.set(bytes, at);
    wasm.HEAPU8[at + bytes.length] = 0;
    return body(at, bytes.length);
  });
}

function withString(text, body) {
  if (text === null || text === undefined) return body(0);
  return withBytes(utf8Encoder.encode(String(text)), (at) => body(at));
}

function withStrings(texts, body, taken = []) {
  if (texts.length === 0) return body(...taken);
  return withString(texts[0], (at) => withStrings(texts.slice(1), body, [...taken, at]));
}

/** A failure of verbit: its message is the command line's, word for word, without the final line
 * break; the facts in it are properties. */
export class VerbitError extends Error {
  constructor(code, message, facts = {}) {
    super(message);
    this.name = 'VerbitError';
    this.code = code;
    this.word = facts.word ?? null;
    this.wordBytes = facts.wordBytes ?? null;
    this.line = facts.line ?? 0;
    this.position = facts.position ?? 0;
    this.system = facts.system ?? 0;
    this.partial = facts.partial ?? null;
  }
}

function memoryError() {
  return new VerbitError('MEMORY', 'Cannot allocate memory.');
}

// The facts of a verbit_error, which stays the caller's to free.
function errorOf(error, partial = null) {
  const code = kStatusNames[wasm._verbit_error_code(error)] || 'USAGE';
  const facts = { partial, system: wasm._verbit_error_system(error) };
  if (code === 'WORD_NOT_FOUND') {
    const size = wasm._malloc(4);
    const word = wasm._verbit_error_word(error, size);
    if (word !== 0) {
      facts.wordBytes = wasm.HEAPU8.slice(word, word + wasm.HEAPU32[size >> 2]);
      facts.word = utf8.decode(facts.wordBytes);
    }
    wasm._free(size);
    facts.line = wasm._verbit_js_error_line(error);
    facts.position = wasm._verbit_js_error_word_number(error);
  }
  // Without its final line break, as messages of errors go; the command line prints it with one.
  return new VerbitError(code, (cString(wasm._verbit_error_message(error)) || '').replace(/\n$/, ''), facts);
}

// Calls a function of the library that may hand out a verbit_error through its last argument,
// and throws that error, freed, when the call fails.
function callWithError(call) {
  return withMemory(4, (slot) => {
    wasm.HEAPU32[slot >> 2] = 0;
    const status = call(slot);
    const error = wasm.HEAPU32[slot >> 2];
    if (status === 0) {
      if (error !== 0) wasm._verbit_error_free(error);
      return;
    }
    if (error === 0) throw status === 2 ? memoryError() : new VerbitError(kStatusNames[status] || 'USAGE', '');
    const made = errorOf(error);
    wasm._verbit_error_free(error);
    throw made;
  });
}

function toBytes(data, what) {
  if (typeof data === 'string') return utf8Encoder.encode(data);
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError(`verbit: ${what} must be a Uint8Array, an ArrayBuffer, a typed array or a string, not ${shown(data)}`);
}

// ---- Options: each checked by type and range, and refused with the value it was given --------

// A value as a message shows it.
function shown(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'bigint') return `${value}n`;
  if (typeof value === 'function') return 'a function';
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? 'an invalid Date' : `the Date ${value.toISOString()}`;
  if (Array.isArray(value)) return 'an array';
  if (value !== null && typeof value === 'object') return `an object (${Object.prototype.toString.call(value)})`;
  return String(value);
}

const absent = (value) => value === undefined || value === null;

function checkOptionsObject(options) {
  if (options === null || typeof options !== 'object') throw new TypeError(`verbit: options must be an object, not ${shown(options)}`);
}

function checkFlag(value, what) {
  if (absent(value)) return false;
  if (typeof value !== 'boolean') throw new TypeError(`verbit: ${what} must be true or false, not ${shown(value)}`);
  return value;
}

function checkName(value, what) {
  if (absent(value)) return null;
  if (typeof value !== 'string') throw new TypeError(`verbit: ${what} must be a string, not ${shown(value)}`);
  return value;
}

function useFlag(use) {
  if (absent(use)) return 0;
  if (use === 'encode') return kEncodeOnly;
  if (use === 'decode') return kDecodeOnly;
  throw new TypeError(`verbit: use must be 'encode' or 'decode', not ${shown(use)}`);
}

// The checked format: false (plain), true (its default strength) or a strength by name, as the
// library numbers them.
const kCheckedStrengths = { light: 1, default: 2, heavy: 3 };

function checkedOf(value) {
  if (absent(value) || value === false) return 0;
  if (value === true) return kCheckedStrengths.default;
  if (typeof value === 'string' && Object.hasOwn(kCheckedStrengths, value)) return kCheckedStrengths[value];
  throw new TypeError(`verbit: checked must be true, false, 'light', 'default' or 'heavy', not ${shown(value)}`);
}

function checkCorrectionListener(hear) {
  if (!absent(hear) && typeof hear !== 'function') {
    throw new TypeError(`verbit: onCorrection must be a function, not ${shown(hear)}`);
  }
  return absent(hear) ? null : hear;
}

// 1 to 4096, refused as the command line refuses -L with another number.
function lineLengthOf(value) {
  if (absent(value)) return 65;
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new TypeError(`verbit: lineLength must be a whole number, not ${shown(value)}`);
  }
  if (value < 1 || value > 4096) {
    throw new VerbitError('USAGE', `The line length needs a number from 1 to 4096, not "${value}".`);
  }
  return value;
}

// Any whole second (a Date before 1970 too), taken modulo 2^32 as the command line takes the
// clock; -1 asks for the current.
function clockSeconds(clock) {
  if (absent(clock)) return -1;
  const seconds = clock instanceof Date ? Math.floor(clock.getTime() / 1000) : clock;
  if (typeof seconds !== 'number' || !Number.isInteger(seconds)) {
    throw new TypeError(`verbit: clock must be a whole number of seconds or a Date, not ${shown(clock)}`);
  }
  return ((seconds % 2 ** 32) + 2 ** 32) % 2 ** 32;
}

// The numbers a verbit_options is made from, checked.
function optionValues(options) {
  checkOptionsObject(options);
  return {
    lineLength: lineLengthOf(options.lineLength),
    clock: clockSeconds(options.clock),
    repairs: absent(options.repairs) ? true : checkFlag(options.repairs, 'repairs'),
    keepPartial: checkFlag(options.keepPartial, 'keepPartial'),
    verbose: checkFlag(options.verbose, 'verbose'),
    inputName: checkName(options.inputName, 'inputName'),
    outputName: checkName(options.outputName, 'outputName'),
    onMessage: checkListenerType(options.onMessage),
    checked: checkedOf(options.checked),
    onCorrection: checkCorrectionListener(options.onCorrection),
  };
}

function makeOptions(values, listener, inputName, outputName) {
  return wasm._verbit_js_options(values.lineLength, values.clock, values.repairs ? 1 : 0, values.keepPartial ? 1 : 0,
                                 values.verbose ? 1 : 0, listener, inputName, outputName, values.checked);
}

// A verbit_options in WebAssembly memory for the body, with the message listener in place.
function withOptions(options, body) {
  const values = optionValues(options);
  return withListener(options.onMessage, (listener) => withStrings([values.inputName, values.outputName],
    (inputName, outputName) => {
      const at = makeOptions(values, listener, inputName, outputName);
      if (at === 0) throw memoryError();
      try {
        return body(at);
      } finally {
        wasm._free(at);
      }
    }));
}

const dictionaries = new FinalizationRegistry((handle) => {
  wasm._verbit_dictionary_free(handle);
  released();
});
// For encoders and decoders, which hold their dictionary for as long as they run: gives its handle
// (0 for verbit's own list) and release(), which frees it if it was freed meanwhile.
let holdDictionary;

// The entry without verbit's own word list (verbit/bare) holds empty tables in its place: every
// use of the built-in list is refused here, before the library would refuse a list of no words.
function needBuiltinList() {
  if (wasm._verbit_js_has_builtin_list() === 1) return;
  throw new VerbitError('USAGE', 'verbit: this entry has no built-in word list: give a Dictionary made from a word ' +
                        'list or a text.');
}

/** A dictionary: verbit's own word list, a word list (one word per line) or prose. Loaded once,
 * it serves any number of encodes and decodes. */
export class Dictionary {
  #handle = 0;
  #users = 0;
  #freed = false;

  /** bytes: a word list, or prose with { prose: true }; without bytes, verbit's own list. */
  constructor(bytes = null, options = {}) {
    needModule();
    checkOptionsObject(options);
    const flags = (checkFlag(options.prose, 'prose') ? kProse : 0) | useFlag(options.use);
    if (bytes === null || bytes === undefined) needBuiltinList();
    // Live from the start: a listener that frees the last other object during the load must not
    // have the instance replaced under it.
    madeLive();
    let handle;
    try {
      handle = this.#load(bytes, options, flags);
    } catch (e) {
      released();
      throw e;
    }
    this.#handle = handle;
    dictionaries.register(this, handle, this);
  }

  #load(bytes, options, flags) {
    return withMemory(4, (slot) => {
      wasm.HEAPU32[slot >> 2] = 0;
      try {
        withOptions(options, (opts) => callWithError((error) => {
          if (bytes === null || bytes === undefined) return wasm._verbit_dictionary_builtin(flags, opts, slot, error);
          const data = toBytes(bytes, 'the dictionary');
          return withString(checkName(options.name, 'name') ?? '<bytes>', (name) => withBytes(data,
            (at, size) => wasm._verbit_dictionary_load_memory(at, size, name, flags, opts, slot, error)));
        }));
      } catch (e) {
        // A listener that threw during a load that worked: the dictionary goes with its exception.
        const loaded = wasm.HEAPU32[slot >> 2];
        if (loaded !== 0) wasm._verbit_dictionary_free(loaded);
        throw e;
      }
      return wasm.HEAPU32[slot >> 2];
    });
  }

  static builtin(options = {}) { return new Dictionary(null, options); }
  static fromBytes(bytes, options = {}) { return new Dictionary(bytes, options); }

  #live() {
    if (this.#freed) throw new VerbitError('USAGE', 'verbit: the dictionary was freed.');
    return this.#handle;
  }

  /** The number of words a frame chooses from. */
  get wordCount() { return wasm._verbit_dictionary_word_count(this.#live()); }
  /** The data bits each word after the decoy carries. */
  get bitsPerWord() { return wasm._verbit_dictionary_bits_per_word(this.#live()); }

  /** The dictionary as a word list (the command line's -W); name names it in messages. */
  writeList(name = '<bytes>') {
    const handle = this.#live();
    const parts = [];
    withListener((bytes) => parts.push(bytes), (listener) => withString(name,
      (at) => callWithError((error) => wasm._verbit_js_write_list(handle, listener, at, error))));
    return concatBytes(parts);
  }

  /** Frees the dictionary now (else the garbage collector does); streams that use it keep it
   * until they end. */
  free() {
    if (this.#freed) return;
    this.#freed = true;
    dictionaries.unregister(this);
    if (this.#users === 0) {
      wasm._verbit_dictionary_free(this.#handle);
      released();
    }
  }

  static {
    holdDictionary = (dictionary) => {
      if (dictionary === undefined || dictionary === null) {
        needBuiltinList();
        return { handle: 0, release() {} };
      }
      if (!(dictionary instanceof Dictionary)) {
        throw new TypeError(`verbit: dictionary must be a Dictionary, not ${shown(dictionary)}`);
      }
      const handle = dictionary.#live();
      dictionary.#users++;
      let held = true;
      return {
        handle,
        release() {
          if (!held) return;
          held = false;
          if (--dictionary.#users === 0 && dictionary.#freed) {
            wasm._verbit_dictionary_free(handle);
            released();
          }
        },
      };
    };
  }
}

function concatBytes(parts) {
  if (parts.length === 1) return parts[0];
  let size = 0;
  for (const part of parts) size += part.length;
  const all = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

function textOf(bytes) {
  try {
    return strictUtf8.decode(bytes);
  } catch (e) {
    throw new VerbitError('NOT_UTF8', 'verbit: the cover text is not UTF-8 (its dictionary is not): take it ' +
                          'as bytes with encodeBytes.');
  }
}

// The one-call functions run a stream over the input, a window at a time: the WebAssembly memory,
// which never shrinks, then stays the size of a stream whatever the size of the data, and only
// the result, in JavaScript's memory, grows with it.
let wholeRun;
let correctionsOf;
let formatOf;

/** The cover text of the data, as bytes (a word list that is not UTF-8 makes texts that are not). */
export function encodeBytes(data, options = {}) {
  needModule();
  return wholeRun(kEncoding, options, toBytes(data, 'the data'));
}

/** The cover text of the data, as a string. */
export function encode(data, options = {}) {
  return textOf(encodeBytes(data, options));
}

/** The data of a cover text (a string, taken as UTF-8, or its bytes). */
export function decode(text, options = {}) {
  needModule();
  return wholeRun(kDecoding, options, toBytes(text, 'the text'));
}

// What the two directions of streaming differ in: the library's functions for each.
const kEncoding = {
  make: (...a) => wasm._verbit_encoder_new(...a), feed: (...a) => wasm._verbit_encoder_feed(...a),
  finish: (h) => wasm._verbit_encoder_finish(h), pending: (h) => wasm._verbit_encoder_pending(h),
  take: (...a) => wasm._verbit_encoder_take(...a), error: (h) => wasm._verbit_encoder_error(h),
  free: (h) => wasm._verbit_encoder_free(h),
};
const kDecoding = {
  make: (...a) => wasm._verbit_decoder_new(...a), feed: (...a) => wasm._verbit_decoder_feed(...a),
  finish: (h) => wasm._verbit_decoder_finish(h), pending: (h) => wasm._verbit_decoder_pending(h),
  take: (...a) => wasm._verbit_decoder_take(...a), error: (h) => wasm._verbit_decoder_error(h),
  free: (h) => wasm._verbit_decoder_free(h),
};

// A checked text's corrections as the decoder holds them: { line, found, corrected } in the order
// of the text, found '' for a word that was missing and corrected '' for one that was dropped.
function correctionsIn(handle) {
  const count = wasm._verbit_decoder_corrections(handle);
  if (count === 0) return [];
  return withMemory(8, (slots) => {
    const made = [];
    for (let i = 0; i < count; i++) {
      const line = wasm._verbit_js_decoder_correction(handle, i, slots, slots + 4);
      if (line < 0) break;
      const found = cString(wasm.HEAPU32[slots >> 2]) ?? '';
      const corrected = cString(wasm.HEAPU32[(slots + 4) >> 2]) ?? '';
      made.push(Object.freeze({ line, found, corrected }));
    }
    return made;
  });
}

// The library's memory of a run, freed when the run ends or, failing that, when its object goes.
const runs = new FinalizationRegistry((state) => state.close());

// One streaming run: data in pieces of any size, output as it is done. After end() or a failure
// its memory is freed; a failure is thrown as a VerbitError.
class Run {
  #state;
  // A decoder's corrections, taken from the library when the run ends and its memory goes.
  #corrections = [];
  #onCorrection = null;
  // A decoder's format: null until told, then whether the text is a checked one. #sniffed holds
  // the text's first pieces meanwhile, as the library's decoder holds them to tell it.
  #checked = null;
  #sniffed = [];

  constructor(kind, options) {
    needModule();
    const values = optionValues(options);
    this.#onCorrection = kind === kDecoding ? values.onCorrection : null;
    const dictionary = holdDictionary(options.dictionary);
    const onMessage = options.onMessage;
    // The message listener stays for the run's life: the library reports counts as it goes.
    const listener = addListener(onMessage);
    madeLive();
    const state = {
      kind, dictionary, listener, handle: 0, options: 0, names: [], window: 0, keepPartial: values.keepPartial, live: true,
      // calling: a call of the library on the run is under way (its listeners may be running);
      // freeWanted: free() was called meanwhile; broken: a call did not return (the WebAssembly
      // trapped), so the library's memory of the run is in no known state and is not touched again.
      calling: false, freeWanted: false, broken: false,
      close() {
        if (!this.broken) {
          if (this.handle !== 0) kind.free(this.handle);
          if (this.options !== 0) wasm._free(this.options);
          for (const at of this.names) wasm._free(at);
          if (this.window !== 0) wasm._free(this.window);
        }
        this.handle = this.options = this.window = 0;
        this.names = [];
        if (this.listener !== 0) listeners.delete(this.listener);
        this.listener = 0;
        dictionary.release();
        if (this.live) {
          this.live = false;
          released();
        }
      },
    };
    try {
      // The options, and the names in them, live as long as the run: the library keeps pointers.
      const keep = (text) => {
        if (text === null || text === undefined) return 0;
        const bytes = utf8Encoder.encode(String(text));
        const at = wasm._malloc(bytes.length + 1);
        if (at === 0) throw memoryError();
        state.names.push(at);
        wasm.HEAPU8.set(bytes, at);
        wasm.HEAPU8[at + bytes.length] = 0;
        return at;
      };
      const inputName = keep(values.inputName);
      const outputName = keep(values.outputName);
      state.options = makeOptions(values, listener, inputName, outputName);
      state.window = wasm._malloc(kWindow);
      if (state.options === 0 || state.window === 0) throw memoryError();
      state.handle = withMemory(4, (slot) => {
        callWithError((error) => kind.make(dictionary.handle, state.options, 0, 0, slot, error));
        return wasm.HEAPU32[slot >> 2];
      });
      checkListener(listener);
    } catch (e) {
      state.close();
      throw e;
    }
    this.#state = state;
    runs.register(this, state, this);
  }

  // Moves the output waiting in the library into parts, as one block copied once.
  #drain(parts) {
    const { kind, handle, window } = this.#state;
    const size = kind.pending(handle);
    if (size === 0) return;
    const out = new Uint8Array(size);
    let at = 0;
    while (at < size) {
      const got = kind.take(handle, window, Math.min(kWindow, size - at));
      if (got === 0) break;
      out.set(wasm.HEAPU8.subarray(window, window + got), at);
      at += got;
    }
    parts.push(at === size ? out : out.subarray(0, at));
  }

  #fail(parts, status) {
    const state = this.#state;
    const error = state.kind.error(state.handle);
    const failure = error !== 0 ? errorOf(error) : new VerbitError(kStatusNames[status] || 'USAGE', '');
    if (state.keepPartial) {
      this.#drain(parts);
      failure.partial = concatBytes(parts.length ? parts : [new Uint8Array(0)]);
    }
    this.#end();
    return failure;
  }

  // The run ends, done or failed: a decoder's corrections are kept and go to onCorrection. A
  // listener that throws is thrown after the run's memory is freed, in place of a failure.
  #end() {
    runs.unregister(this);
    const state = this.#state;
    if (state.kind === kDecoding && state.handle !== 0 && !state.broken) this.#corrections = correctionsIn(state.handle);
    state.close();
    if (this.#onCorrection !== null) {
      const hear = this.#onCorrection;
      this.#onCorrection = null;
      for (const correction of this.#corrections) hear(correction);
    }
  }

  // A message listener that threw ends the run, with its exception.
  #checkListener() {
    try {
      checkListener(this.#state.listener);
    } catch (e) {
      this.#end();
      throw e;
    }
  }

  #live() {
    const state = this.#state;
    if (state.handle === 0) throw new VerbitError('USAGE', 'verbit: the stream has ended.');
    if (state.calling) {
      throw new VerbitError('USAGE', 'verbit: the stream was called from inside one of its own listeners.');
    }
    return state;
  }

  // One call of the library on the run (feed or finish), which may call the run's listeners. A
  // listener's exception never passes through the library (tell keeps it); one that frees the run
  // has it ended once the library has returned. Only a trap of the WebAssembly itself comes out of
  // the call: the run is then ended without another call on it, and the trap thrown.
  #call(body) {
    const state = this.#state;
    state.calling = true;
    let status;
    try {
      status = body(state);
    } catch (e) {
      state.calling = false;
      state.broken = true;
      this.#end();
      throw e;
    }
    state.calling = false;
    if (state.freeWanted) {
      const listener = listeners.get(state.listener);
      const thrown = listener && listener.error !== null ? listener.error : null;
      this.#end();
      throw thrown ?? new VerbitError('USAGE', 'verbit: the stream was freed by one of its own listeners.');
    }
    return status;
  }

  // Feeds bytes a window at a time, the output done into parts; a failure keeps in its partial
  // (when asked for) every part, those before it too.
  #feed(bytes, parts) {
    const state = this.#live();
    for (let at = 0; at < bytes.length; at += kWindow) {
      const piece = bytes.subarray(at, at + kWindow);
      if (state.kind === kDecoding && this.#checked === null) this.#sniff(piece, false);
      wasm.HEAPU8.set(piece, state.window);
      const status = this.#call(() => state.kind.feed(state.handle, state.window, piece.length));
      if (status !== 0) throw this.#fail(parts, status);
      this.#drain(parts);
      this.#checkListener();
    }
  }

  // The library's decoder tells the format once it holds kSniffBytes of the text, from all it
  // holds then, or at the end from all there is (ended by a line feed when it has none): this
  // tells it from the same bytes, by the same test.
  #sniff(piece, atEnd) {
    if (piece.length > 0) this.#sniffed.push(piece.slice());
    const held = concatBytes(this.#sniffed.length ? this.#sniffed : [new Uint8Array(0)]);
    if (held.length < kSniffBytes && !atEnd) return;
    const holds = (bytes) => withBytes(bytes, (at, size) => wasm._verbit_js_holds_checked_marker(at, size) === 1);
    this.#checked = holds(held) || (atEnd && holds(concatBytes([held, Uint8Array.of(0x0a)])));
    this.#sniffed = [];
  }

  #finish(parts) {
    const state = this.#live();
    if (state.kind === kDecoding && this.#checked === null) this.#sniff(new Uint8Array(0), true);
    const status = this.#call(() => state.kind.finish(state.handle));
    if (status !== 0) throw this.#fail(parts, status);
    this.#drain(parts);
    this.#checkListener();
    this.#end();
  }

  /** Takes more data (or text) and gives the output done so far, perhaps none. */
  write(chunk) {
    this.#live();
    const parts = [];
    this.#feed(toBytes(chunk, 'a chunk'), parts);
    return concatBytes(parts.length ? parts : [new Uint8Array(0)]);
  }

  /** Ends the data (or text): the rest of the output. The run's memory is freed. */
  end() {
    const parts = [];
    this.#finish(parts);
    return concatBytes(parts.length ? parts : [new Uint8Array(0)]);
  }

  static {
    formatOf = (run) => run.#checked;
    correctionsOf = (run) => (run.#state.handle !== 0 ? correctionsIn(run.#state.handle) : [...run.#corrections]);
    wholeRun = (kind, options, input) => {
      const run = new Run(kind, options);
      const parts = [];
      try {
        run.#feed(input, parts);
        run.#finish(parts);
      } finally {
        run.free();
      }
      return concatBytes(parts.length ? parts : [new Uint8Array(0)]);
    };
  }

  /** Drops the run and frees its memory, when it will not be ended. From inside one of the run's
   * own listeners, the run is dropped once the library's call returns, and that call fails. */
  free() {
    const state = this.#state;
    if (state.calling) state.freeWanted = true;
    else if (state.handle !== 0) this.#end();
  }
}

/** A streaming encoder: data in by write(), cover text out; end() gives the last of it. */
export class Encoder extends Run {
  constructor(options = {}) { super(kEncoding, options); }
}

/** A streaming decoder: cover text in by write(), data out; end() checks the text was whole. */
export class Decoder extends Run {
  constructor(options = {}) { super(kDecoding, options); }

  /** The words of a checked text corrected so far, as { line, found, corrected } in the order of
   * the text (none for a plain text); kept once the run has ended. */
  get corrections() { return correctionsOf(this); }

  /** Whether the text is a checked one: null until the decoder has told (from the text's first
   * 4 KiB, or at its end), then true or false. */
  get checked() { return formatOf(this); }
}

// A stream that fails, for whatever reason, frees its run at once: a failed sink too, which
// cancels the stream (where the platform tells the transformer so; elsewhere the garbage
// collector frees it).
function transformer(run) {
  const step = (controller, make) => {
    try {
      const out = make();
      if (out.length > 0) controller.enqueue(out);
    } catch (e) {
      run.free();
      throw e;
    }
  };
  return {
    transform(chunk, controller) { step(controller, () => run.write(chunk)); },
    flush(controller) { step(controller, () => run.end()); },
    cancel() { run.free(); },
  };
}

/** A TransformStream of data (Uint8Array chunks) into cover text (Uint8Array chunks). */
export class EncoderStream extends TransformStream {
  constructor(options = {}) { super(transformer(new Encoder(options))); }
}

/** A TransformStream of cover text (Uint8Array chunks) into data (Uint8Array chunks). */
export class DecoderStream extends TransformStream {
  constructor(options = {}) { super(transformer(new Decoder(options))); }
}

/** A name or word as verbit's messages show it: control bytes as \xHH, invisible characters as
 * \uXXXX. */
export function escapeName(name) {
  needModule();
  const bytes = toBytes(name, 'the name');
  return withBytes(bytes, (at, size) => {
    const length = wasm._verbit_escape_name(at, size, 0, 0);
    return withMemory(length + 1, (into) => {
      wasm._verbit_escape_name(at, size, into, length + 1);
      return utf8.decode(wasm.HEAPU8.slice(into, into + length));
    });
  });
}

/** The version of verbit, as the command line's --version shows it ('' until the module is ready). */
export let version = wasm === null ? '' : cString(wasm._verbit_version());
