// index.d.ts: the types of the npm package verbit (verbit.js).

/** Bytes as the functions take them; a string is taken as its UTF-8 bytes. */
export type Bytes = Uint8Array | ArrayBuffer | ArrayBufferView | string;

/** Makes the WebAssembly module ready: at once where the import did (Node, workers), else by
 * compiling it asynchronously (verbit/file loads verbit.wasm so). Calls before it is ready throw
 * a VerbitError with code NOT_READY. */
export function init(): Promise<void>;

/** Resolved once the WebAssembly module is ready (init(), started by the import). */
export const ready: Promise<void>;

/** The version of verbit, as the command line's --version shows it ("1.1.0"); '' until ready. */
export const version: string;

/** What failed: the library's codes, NOT_UTF8 for encode() of a text that is not UTF-8, and
 * NOT_READY for a call before the WebAssembly module is ready. */
export type VerbitErrorCode =
  | 'USAGE' | 'MEMORY' | 'READ' | 'WRITE' | 'DICTIONARY' | 'WORD_NOT_FOUND' | 'DAMAGED' | 'NOT_UTF8' | 'NOT_READY';

/** A failure: its message is the command line's, word for word, without the final line break. */
export class VerbitError extends Error {
  readonly code: VerbitErrorCode;
  /** WORD_NOT_FOUND: the first word not found, as it stands in the text (null otherwise). */
  readonly word: string | null;
  /** Its bytes, which a text that is not UTF-8 needs to tell it exactly. */
  readonly wordBytes: Uint8Array | null;
  /** WORD_NOT_FOUND: its line (the first is 1) and its number among the words after the decoy. */
  readonly line: number;
  readonly position: number;
  /** The errno value of a failed read or write, else 0. */
  readonly system: number;
  /** With keepPartial: the bytes decoded before the failure. */
  partial: Uint8Array | null;
}

/** Where warnings and statistics go (the command line's -V output): whole lines, each with "\n". */
export type MessageListener = (text: string) => void;

export interface LoadOptions {
  /** Take any text: its words, once each, in order of first appearance (the command line's -T). */
  prose?: boolean;
  /** Names the bytes in messages ("word list file NAME"); default "<bytes>". */
  name?: string;
  /** Load only what encoding (-E) or decoding (-D) needs; default both. */
  use?: 'encode' | 'decode';
  /** Check the dictionary and report statistics to onMessage (-V). */
  verbose?: boolean;
  onMessage?: MessageListener;
}

/** A dictionary: verbit's own word list, a word list (one word per line) or prose. Loaded once, it
 * serves any number of runs. Freed by free(), or by the garbage collector. */
export class Dictionary {
  /** bytes: a word list, or prose with { prose: true }; null or none: verbit's own list. */
  constructor(bytes?: Bytes | null, options?: LoadOptions);
  static builtin(options?: LoadOptions): Dictionary;
  static fromBytes(bytes: Bytes, options?: LoadOptions): Dictionary;
  /** The number of words a frame chooses from. */
  readonly wordCount: number;
  /** The data bits each word after the decoy carries. */
  readonly bitsPerWord: number;
  /** The dictionary as a word list, one word per line (-W); name names it in messages. */
  writeList(name?: string): Uint8Array;
  /** Frees it now; runs that use it keep it until they end. */
  free(): void;
}

export interface RunOptions {
  /** Default: verbit's own list. */
  dictionary?: Dictionary | null;
  /** Names the input and the output in messages: "-" or none is standard input/output. */
  inputName?: string;
  outputName?: string;
  /** Report counts and, decoding, every unknown word, to onMessage (-V). */
  verbose?: boolean;
  onMessage?: MessageListener;
}

/** The checked format's strengths: true is 'default' (the command line's -C and --checks). */
export type CheckedStrength = boolean | 'light' | 'default' | 'heavy';

/** A word the decoder of a checked text put right. */
export interface Correction {
  /** Its line in the text (the first is 1). */
  readonly line: number;
  /** The word as the text had it; '' when a word was missing there. */
  readonly found: string;
  /** The word put in its place; '' when the word was one too many and was dropped. */
  readonly corrected: string;
}

export type CorrectionListener = (correction: Correction) => void;

export interface EncodeOptions extends RunOptions {
  /** Lines are filled below this many characters: 1 to 4096, default 65 (-L). */
  lineLength?: number;
  /** The clock's second that picks the decoy word (seconds since 1970, or a Date); default now. */
  clock?: number | Date;
  /** Write the checked format, which corrects damaged, lost, added and swapped words, at this
   * strength; default false, the plain format. Any decoder reads either without being told. */
  checked?: CheckedStrength;
}

export interface DecodeOptions extends RunOptions {
  /** Read words a channel changed (no-break spaces, curly apostrophes, case); default true. */
  repairs?: boolean;
  /** On a failure, give the bytes decoded before it as the error's partial. */
  keepPartial?: boolean;
  /** Given each word of a checked text that was corrected, in the order of the text, when the run
   * ends (done or failed). */
  onCorrection?: CorrectionListener;
}

/** The cover text of the data. Throws NOT_UTF8 for a dictionary whose words are not UTF-8. */
export function encode(data: Bytes, options?: EncodeOptions): string;
/** The cover text of the data, as bytes, for any dictionary. */
export function encodeBytes(data: Bytes, options?: EncodeOptions): Uint8Array;
/** The data of a cover text: a string (taken as UTF-8) or its bytes. */
export function decode(text: Bytes, options?: DecodeOptions): Uint8Array;

/** A streaming run: write() takes any piece and gives the output done so far (perhaps empty),
 * end() the rest; both throw a VerbitError on a failure, which frees the run. */
export class Encoder {
  constructor(options?: EncodeOptions);
  write(chunk: Bytes): Uint8Array;
  end(): Uint8Array;
  free(): void;
}
export class Decoder {
  constructor(options?: DecodeOptions);
  /** Decoded bytes come as they are done: keep them until end() succeeds if a failed text must
   * give none. */
  write(chunk: Bytes): Uint8Array;
  end(): Uint8Array;
  free(): void;
  /** The words of a checked text corrected so far (none for a plain text); kept after end(). */
  readonly corrections: readonly Correction[];
  /** Whether the text is a checked one: null until the decoder has told (from the text's first
   * 4 KiB, or at its end). */
  readonly checked: boolean | null;
}

/** Data in, cover text out, in Uint8Array chunks. */
export class EncoderStream extends TransformStream<Bytes, Uint8Array> {
  constructor(options?: EncodeOptions);
}
/** Cover text in, data out, in Uint8Array chunks. */
export class DecoderStream extends TransformStream<Bytes, Uint8Array> {
  constructor(options?: DecodeOptions);
}

/** A name or word as verbit's messages show it: control bytes as \xHH, invisible characters as
 * \uXXXX. */
export function escapeName(name: Bytes): string;
