// One run of the page, as one run of the command line, on the npm package verbit: the dictionary
// loaded, the input fed to a streaming encoder or decoder in windows, and the messages, the exit
// status and the output that the command line would give.
// The page's worker has this file, the package and worker.js in one script, so its top-level names
// must differ from the package's.

const kPageWindow = 32 << 20;   // bytes of a File read at a time: fewer, bigger reads are faster
const kFeedAtMost = 1 << 20;    // bytes handed to the encoder or decoder at a time
const kProgressEvery = 1 << 20;

// The bytes of a File, read in windows as the run asks for them, so that a big file is never all
// in memory at once (workers alone may read a File synchronously).
function pageFileSource(file) {
  let window = new Uint8Array(0);
  let windowAt = 0;
  return (position, length) => {
    if (position < windowAt || position >= windowAt + window.length) {
      windowAt = position;
      window = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(position, position + kPageWindow)));
    }
    return window.subarray(position - windowAt, Math.min(position - windowAt + length, window.length));
  };
}

export function joinBlocks(blocks) {
  let size = 0;
  for (const block of blocks) size += block.length;
  const all = new Uint8Array(size);
  let at = 0;
  for (const block of blocks) {
    all.set(block, at);
    at += block.length;
  }
  return all;
}

// What the command line's -E, -D or neither loads for each run.
const kDictionaryUse = { encode: 'encode', decode: 'decode', write: undefined };

// job: { mode: 'encode' | 'decode' | 'write', clock, verbose, lineLength, checked (encoding: false,
//        or the strength of a checked text: 'light', 'default' or 'heavy'),
//        dictionary: null (verbit's own list) or { name, bytes, prose },
//        input: { name, bytes or file } (encoding and decoding), outputName (the -W file's name
//        when writing the list), onProgress(done, total) }
// Gives { status, messages, output (array of blocks), abort }, and decoding checked (whether the
// text was a checked one) and corrections ({ line, found, corrected }): status 0 or 2 as the command line
// exits, and abort set when the module itself stopped (out of memory), which the command line
// would not survive either; what was written before it is kept.
export function runJob(verbit, job) {
  const result = { status: 0, messages: '', output: [], abort: null };
  const onMessage = (text) => { result.messages += text; };
  const fail = (message) => {
    result.status = 2;
    result.messages += message;
  };
  let dictionary = null;
  try {
    // verbit's own list is built in: encoding and decoding take it as it is, and only -V and -W
    // read it as the list file it was made from.
    if (job.dictionary || job.verbose || job.mode === 'write') {
      const given = job.dictionary;
      dictionary = new verbit.Dictionary(given ? given.bytes : null, {
        name: given ? given.name : undefined, prose: given ? given.prose : false, use: kDictionaryUse[job.mode],
        verbose: job.verbose, onMessage,
      });
    }
    if (job.mode === 'write') {
      result.output.push(dictionary.writeList(job.outputName));
      return result;
    }
    const options = {
      dictionary, verbose: job.verbose, onMessage, inputName: job.input.name, outputName: job.outputName,
      lineLength: job.lineLength, clock: job.clock, keepPartial: true,
    };
    if (job.mode === 'encode') options.checked = job.checked || false;
    const run = job.mode === 'encode' ? new verbit.Encoder(options) : new verbit.Decoder(options);
    try {
      feedRun(verbit, run, job, result);
    } finally {
      // What the page says of a checked text: that it was one, and each word put right, done or failed.
      if (job.mode === 'decode') {
        result.checked = run.checked === true;
        result.corrections = run.corrections.map((c) => ({ line: c.line, found: c.found, corrected: c.corrected }));
      }
    }
  } catch (e) {
    if (e instanceof verbit.VerbitError) {
      if (e.partial && e.partial.length > 0) result.output.push(e.partial);
      fail(`${e.message}\n`);
    } else if (e && e.readFailed) {
      fail(`Cannot read input file ${verbit.escapeName(job.input.name)}: I/O error\n`);
    } else {
      result.status = null;
      result.abort = String(e && e.message ? e.message : e);
    }
  } finally {
    if (dictionary) dictionary.free();
  }
  return result;
}

// The input to the run in pieces, as the command line reads its input; a File that cannot be read
// any more (changed or gone since it was picked) is a read error of the program.
function feedRun(verbit, run, job, result) {
  const { input, onProgress } = job;
  const size = input.bytes ? input.bytes.length : input.file.size;
  const readAt = input.bytes ? (position, length) => input.bytes.subarray(position, position + length)
                             : pageFileSource(input.file);
  let told = 0;
  try {
    for (let position = 0; position < size;) {
      let piece;
      try {
        piece = readAt(position, Math.min(kFeedAtMost, size - position));
      } catch (e) {
        throw Object.assign(new Error('read failed'), { readFailed: true });
      }
      const out = run.write(piece);
      if (out.length > 0) result.output.push(out);
      position += piece.length;
      if (onProgress && (position - told >= kProgressEvery || position === size)) {
        told = position;
        onProgress(position, size);
      }
    }
    const last = run.end();
    if (last.length > 0) result.output.push(last);
  } finally {
    run.free();
  }
}
