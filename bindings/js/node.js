// node.js: verbit's streaming runs as Node streams (stream.Transform), for pipeline() with files,
// sockets and the like; the web's TransformStreams are in verbit.js itself.
import { Transform } from 'node:stream';
import { Encoder, Decoder } from './verbit.js';

// A run behind a Transform: each chunk's output is pushed as it is done; a failure destroys the
// stream with the run's VerbitError, and a stream destroyed early frees its run.
class RunTransform extends Transform {
  #run;

  constructor(run) {
    super();
    this.#run = run;
  }

  #step(callback, make) {
    try {
      const out = make();
      if (out.length > 0) this.push(out);
      callback();
    } catch (e) {
      this.#run.free();
      callback(e);
    }
  }

  _transform(chunk, encoding, callback) { this.#step(callback, () => this.#run.write(chunk)); }

  _flush(callback) { this.#step(callback, () => this.#run.end()); }

  _destroy(error, callback) {
    this.#run.free();
    callback(error);
  }
}

/** A Transform of data into cover text; the options are those of encode(). */
export class EncoderTransform extends RunTransform {
  constructor(options = {}) { super(new Encoder(options)); }
}

/** A Transform of cover text into data; the options are those of decode(). */
export class DecoderTransform extends RunTransform {
  constructor(options = {}) { super(new Decoder(options)); }
}
