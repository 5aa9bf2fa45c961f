// One verbit run in a fresh instance of the WebAssembly module, as one process of the command line:
// files on the in-memory file system, the data streams as devices that count what they pass.
'use strict';

const kMessagesPath = '/tmp/verbit-messages';

const kFileWindow = 32 << 20;   // bytes of a File read at a time: fewer, bigger reads are faster

// The bytes of a File, read in windows as the run asks for them, so that a big file is never all
// in memory at once (workers alone may read a File synchronously).
function fileSource(file) {
  let window = new Uint8Array(0);
  let windowAt = 0;
  return (position, length) => {
    if (position < windowAt || position >= windowAt + window.length) {
      windowAt = position;
      window = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(position, position + kFileWindow)));
    }
    return window.subarray(position - windowAt, Math.min(position - windowAt + length, window.length));
  };
}

// The data to encode or decode, read from memory or from a File through a device, so that nothing
// is copied into the file system and the caller can be told how far the run has got. A file that
// cannot be read any more (changed or gone since it was picked) is a read error of the program.
function inputDevice(FS, input, onProgress) {
  const size = input.bytes ? input.bytes.length : input.file.size;
  const readAt = input.bytes ? (position, length) => input.bytes.subarray(position, position + length) : fileSource(input.file);
  let position = 0;
  let told = 0;
  return {
    open: (stream) => { stream.seekable = false; },
    close: () => {},
    read: (stream, heap, offset, length) => {
      let part;
      try {
        part = readAt(position, Math.min(length, size - position));
      } catch (e) {
        throw new FS.ErrnoError(29);
      }
      new Uint8Array(heap.buffer, heap.byteOffset + offset, part.length).set(part);
      position += part.length;
      if (onProgress && size > 0 && (position - told >= (1 << 20) || position === size)) {
        told = position;
        onProgress(position, size);
      }
      return part.length;
    },
  };
}

// What the run writes to its output, kept as the blocks it came in.
function outputDevice(chunks) {
  return {
    open: (stream) => { stream.seekable = false; },
    close: () => {},
    write: (stream, heap, offset, length) => {
      chunks.push(new Uint8Array(heap.buffer, heap.byteOffset + offset, length).slice());
      return length;
    },
  };
}

function concatBytes(chunks) {
  let size = 0;
  for (const chunk of chunks) size += chunk.length;
  const all = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

// Makes the folder and every folder above it that is missing.
function makeFolders(FS, folder) {
  let at = folder.startsWith('/') ? '' : '.';
  for (const part of folder.split('/')) {
    if (part === '') continue;
    at += '/' + part;
    try { FS.mkdir(at); } catch (e) { /* already there */ }
  }
}

const folderOf = (path) => path.slice(0, Math.max(path.lastIndexOf('/'), 0));

function readBack(FS, path) {
  try { return FS.readFile(path); } catch (e) { return null; }
}

function callDriver(verbit, argv, clock) {
  const pointers = argv.map((text) => {
    const size = verbit.lengthBytesUTF8(text) + 1;
    const at = verbit._malloc(size);
    verbit.stringToUTF8(text, at, size);
    return at;
  });
  const table = verbit._malloc(4 * (argv.length + 1));
  pointers.forEach((at, i) => { verbit.HEAPU32[(table >> 2) + i] = at; });
  verbit.HEAPU32[(table >> 2) + argv.length] = 0;
  const messages = verbit._malloc(kMessagesPath.length + 1);
  verbit.stringToUTF8(kMessagesPath, messages, kMessagesPath.length + 1);
  return verbit._verbit_web_run(argv.length, table, clock >>> 0, messages);
}

// job: { args, clock, cwd, files: {path: bytes}, input: {path, bytes or file}, output: {path}, collect: [path],
//        onProgress(done, total), wasmBinary, keepInstance(instance) }
// Gives { status, messages, output (array of blocks), files: {path: bytes or null}, abort }.
// abort is set when the module itself stopped (out of memory), which the command line would not
// survive either; what was written before it is kept.
async function runVerbit(createVerbit, job) {
  const chunks = [];
  const verbit = await createVerbit({
    print: () => {},
    printErr: () => {},
    ...(job.wasmBinary ? { wasmBinary: job.wasmBinary } : {}),
  });
  const FS = verbit.FS;
  const cwd = job.cwd || '/work';
  makeFolders(FS, cwd);
  FS.chdir(cwd);
  for (const [path, bytes] of Object.entries(job.files || {})) {
    makeFolders(FS, folderOf(path));
    FS.writeFile(path, bytes);
  }
  let major = 64;
  for (const [stream, ops] of [[job.input, () => inputDevice(FS, job.input, job.onProgress)],
                               [job.output, () => outputDevice(chunks)]]) {
    if (!stream) continue;
    const device = FS.makedev(major++, 0);
    FS.registerDevice(device, ops());
    makeFolders(FS, folderOf(stream.path));
    FS.mkdev(stream.path, 0o666, device);
  }
  let status = null;
  let abort = null;
  try {
    status = callDriver(verbit, ['verbit', ...job.args], job.clock);
  } catch (e) {
    abort = String(e && e.message ? e.message : e);
  }
  const files = {};
  for (const path of job.collect || []) files[path] = readBack(FS, path);
  const result = { status, messages: readBack(FS, kMessagesPath) || new Uint8Array(0), output: chunks, files, abort };
  if (job.keepInstance) job.keepInstance(verbit);
  return result;
}

if (typeof module !== 'undefined') module.exports = { runVerbit, concatBytes };
