// The page's worker: runs one verbit job at a time, away from the page, so that a big input never
// freezes it; the page ends the worker to cancel a run. The npm package verbit (as verbitReady,
// which gives its exports once its WebAssembly is ready), fingerprint.js and run.mjs come before
// this text in the same script.
'use strict';

const kCheckAtMost = 1 << 20;      // bytes of an encoded text tried as a cover text, for "Decode it instead?"
const kSuggestAtMost = 3;          // dictionary words offered for a word not found
const kDigestWholeAtMost = 256 << 20;  // bytes of a file read whole for Web Crypto's digest; more go in pieces

// A worker started with the page runs one small encode and its decode, and then lives on. The
// browser compiles the hot functions of the WebAssembly better once they have run a while, and
// shares that code with every later instance of the same module while one lives: the first real
// run is then as fast as a second one would be.
function warmUp(verbit) {
  const data = new Uint8Array(1 << 20);
  let state = 1;
  for (let i = 0; i < data.length; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    data[i] = state >>> 24;
  }
  // A checked text, as the page makes by default: its reading runs the plain words' code too.
  const cover = runJob(verbit, { mode: 'encode', clock: 0, checked: 'default', input: { name: 'in', bytes: data }, outputName: 'out' });
  runJob(verbit, { mode: 'decode', clock: 0, input: { name: 'in', bytes: joinBlocks(cover.output) }, outputName: 'out' });
}

// The SHA-256 of the data of a run that succeeded: the input of an encode, the output of a decode.
// Web Crypto's digest is many times faster, but takes the data whole and is there only where the
// page is a secure context (from a file, https or this machine): elsewhere, as on plain http, and
// for a file too big to read whole once more, the data goes through fingerprint.js in pieces.
async function fingerprintOf(job, result) {
  const subtle = self.crypto && self.crypto.subtle;
  if (subtle && (job.mode === 'decode' || job.input.bytes || job.input.file.size <= kDigestWholeAtMost)) {
    const whole = job.mode === 'decode' ? joinBlocks(result.output) : job.input.bytes ||
      new Uint8Array(new FileReaderSync().readAsArrayBuffer(job.input.file));
    return [...new Uint8Array(await subtle.digest('SHA-256', whole))].map((b) => b.toString(16).padStart(2, '0')).join('');
  }
  const hash = sha256Start();
  if (job.mode === 'decode') {
    for (const block of result.output) sha256Update(hash, block);
  } else if (job.input.bytes) {
    sha256Update(hash, job.input.bytes);
  } else {
    // Read in windows, as the run read it.
    const readAt = pageFileSource(job.input.file);
    for (let at = 0; at < job.input.file.size;) {
      const piece = readAt(at, kPageWindow);
      if (piece.length === 0) throw new Error('the file ended early');  // no fingerprint, rather than a wrong one
      sha256Update(hash, piece);
      at += piece.length;
    }
  }
  return sha256Hex(hash);
}

// The words of the run's dictionary, as its word list gives them.
function dictionaryWords(verbit, job) {
  const given = job.dictionary;
  const dictionary = new verbit.Dictionary(given ? given.bytes : null, { prose: given ? given.prose : false });
  try {
    return new TextDecoder().decode(dictionary.writeList()).split('\n').filter(Boolean);
  } finally {
    dictionary.free();
  }
}

// The number of single-character edits from a to b, or limit + 1 when it is more than limit.
function editDistance(a, b, limit) {
  if (Math.abs(a.length - b.length) > limit) return limit + 1;
  let previous = Array.from({ length: b.length + 1 }, (_, i) => i);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    let best = i;
    for (let j = 1; j <= b.length; j++) {
      row[j] = Math.min(previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
      best = Math.min(best, row[j]);
    }
    if (best > limit) return limit + 1;
    previous = row;
  }
  return previous[b.length];
}

// The dictionary words nearest to a word not found, case aside: one edit away for a short word,
// up to two for a longer one, nearest first.
function nearestWords(words, word) {
  const limit = [...word].length <= 4 ? 1 : 2;
  const wanted = word.toLowerCase();
  const found = [];
  for (const candidate of words) {
    const distance = editDistance(wanted, candidate.toLowerCase(), limit);
    if (distance <= limit) found.push({ candidate, distance });
  }
  found.sort((x, y) => x.distance - y.distance);
  return found.slice(0, kSuggestAtMost).map((f) => f.candidate);
}

// Whether an encoded input is itself a cover text of this dictionary: nine in ten of its words or
// more are dictionary words, and it decodes in full; or, of twenty words or more, with no character
// a cover text never has, they repeat no more than words drawn at random from the dictionary
// would. Prose of dictionary words repeats its small words ("the", "and") far more often.
// Most texts are told apart by their words alone, before any decoding is tried.
function looksLikeCover(verbit, job, words) {
  const { file } = job.input;
  if (file && (file.size === 0 || file.size > kCheckAtMost)) return null;
  const bytes = file ? new Uint8Array(new FileReaderSync().readAsArrayBuffer(file)) : job.input.bytes;
  if (bytes.length === 0 || bytes.length > kCheckAtMost) return null;
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (e) {
    return null;
  }
  const split = text.split(/[ .?!"`;:,()[\]{}\n\r]+/).filter(Boolean).map((w) => w.toLowerCase());
  if (split.length === 0) return null;
  const known = new Set(words().map((w) => w.toLowerCase()));
  if (split.filter((w) => known.has(w)).length * 10 < split.length * 9) return null;
  const given = job.dictionary;
  const dictionary = given ? new verbit.Dictionary(given.bytes, { prose: given.prose, use: 'decode' }) : null;
  try {
    const data = verbit.decode(bytes, { dictionary });
    return { decodes: true, size: data.length };
  } catch (e) {
    if (!(e instanceof verbit.VerbitError)) return null;
  } finally {
    if (dictionary) dictionary.free();
  }
  if (split.length < 20 || /[^\p{L}\p{M} .?!"`;:,()[\]{}\n\r]/u.test(text)) return null;
  const drawn = known.size * (1 - (1 - 1 / known.size) ** split.length);  // distinct words expected of random draws
  return new Set(split).size >= 0.9 * drawn ? { decodes: false } : null;
}

// What the page adds to a run: the fingerprint of its data, and for a word not found or an input
// that is a cover text already, what the dictionary makes of it.
async function addNotes(verbit, job, result) {
  let list = null;
  const words = () => list || (list = dictionaryWords(verbit, job));
  // The page makes the fingerprint of what it encodes itself where it can, beside the run.
  if (result.status === 0 && job.mode !== 'write' && !job.fingerprinted) result.fingerprint = await fingerprintOf(job, result);
  if (result.status === 0 && job.mode === 'encode') result.cover = looksLikeCover(verbit, job, words);
  const notFound = /Word "((?:[^"\\]|\\.)*)" not found in dictionary/.exec(result.messages);
  if (result.status === 2 && notFound && !notFound[1].includes('\\')) result.suggestions = nearestWords(words(), notFound[1]);
}

// Set at once: a message that came before the WebAssembly is ready waits for it here.
self.onmessage = async (event) => {
  const job = event.data;
  let result;
  try {
    const verbit = await verbitReady;
    if (job.warmUp) {
      warmUp(verbit);
      return;
    }
    job.onProgress = (done, total) => self.postMessage({ type: 'progress', done, total });
    result = runJob(verbit, job);
    if (result.abort === null) {
      try {
        await addNotes(verbit, job, result);
      } catch (e) {
        // Only help on top of the run: a run that went well stays so.
      }
    }
  } catch (e) {
    if (job.warmUp) return;  // only a head start
    result = { status: null, messages: '', output: [], abort: String(e && e.message ? e.message : e) };
  }
  self.postMessage({ type: 'done', result }, result.output.map((block) => block.buffer));
};
