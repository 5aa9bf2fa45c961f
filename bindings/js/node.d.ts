// node.d.ts: the types of verbit/node (node.js).
import { Transform } from 'node:stream';
import type { EncodeOptions, DecodeOptions } from './index.js';

/** Data in, cover text out, as a Node stream; a failure destroys it with a VerbitError. */
export class EncoderTransform extends Transform {
  constructor(options?: EncodeOptions);
}
/** Cover text in, data out, as a Node stream; a failure destroys it with a VerbitError. */
export class DecoderTransform extends Transform {
  constructor(options?: DecodeOptions);
}
