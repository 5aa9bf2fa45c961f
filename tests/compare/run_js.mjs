// run_js.mjs: the JavaScript columns of the same-bytes table. Runs every case of the case file
// through the npm package verbit under node, as a program that imports it does, and writes what
// it gave beside the other runners' results (WORK/js-call or WORK/js-stream: NNN.out, .msg,
// .result; see compare_runner.c).
//
//   node run_js.mjs --call|--stream PACKAGE CASES WORK      (PACKAGE: the installed package's folder)
//   node run_js.mjs --version PACKAGE                       the package's verbit version
//
// --call: encode (encodeBytes for a list whose words are not UTF-8, whose texts a string cannot
// hold) and decode on the whole input; texts come back as strings and are written as UTF-8, and
// decoding is given the text as a string when it is valid UTF-8, else as its bytes.
// --stream: EncoderStream and DecoderStream, fed the input's bytes in pieces of an odd size that
// cut words and UTF-8 characters anywhere; what a failed stream gave is dropped, as the command
// line removes its output file.
// Dictionaries are read from their files with fs and handed over as bytes, named by the path the
// case gives, so that messages name them as the command line does; -V is verbose with onMessage.
// An error's message is the command line's without its final line break: the runner puts it back,
// and nothing else, before the messages are compared.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [mode, packageDir, casesPath, work] = process.argv.slice(2);
if (mode !== '--version' && (!work || (mode !== '--call' && mode !== '--stream'))) {
  console.error('usage: node run_js.mjs --call|--stream PACKAGE CASES WORK, or --version PACKAGE');
  process.exit(2);
}
const runner = mode === '--call' ? 'js-call' : 'js-stream';
const PIECE = 2039; // another size than the C and Python runners feed, to cut elsewhere

// The module node would load for `import 'verbit'`: the package's "exports" for import.
function entryOf(dir) {
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
  let entry = manifest.exports ?? manifest.module ?? manifest.main ?? 'index.js';
  if (typeof entry === 'object' && entry !== null && '.' in entry) entry = entry['.'];
  while (typeof entry === 'object' && entry !== null) {
    entry = entry.node ?? entry.import ?? entry.default;
  }
  if (typeof entry !== 'string') throw new Error(`cannot find the module of the package in ${dir}`);
  return path.join(dir, entry);
}

const verbit = await import(pathToFileURL(entryOf(packageDir)).href);
if (verbit.ready) await verbit.ready;
if (mode === '--version') {
  console.log(verbit.version);
  process.exit(0);
}

const RUNNERS = ['cli', 'c-stream', 'c-call', 'py-call', 'py-stream', 'js-call', 'js-stream'];
const GROUPS = { c: ['c-stream', 'c-call'], python: ['py-call', 'py-stream'], js: ['js-call', 'js-stream'] };

// The fields of a case line; case_file.py tells their forms.
function readCases(file) {
  const cases = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    const [name, direction, dictionary, input, options = ''] = line.split('\t');
    const c = { number: cases.length + 1, name, direction, dictionary, input, clock: 1767225600,
                lineLength: null, verbose: false, partial: false, repairs: true, runners: new Set(RUNNERS) };
    for (const option of options.split(' ').filter(Boolean)) {
      const [key, value] = option.split('=');
      if (key === 'clock') c.clock = Number(value);
      else if (key === 'line') c.lineLength = Number(value);
      else if (key === 'verbose') c.verbose = true;
      else if (key === 'partial') c.partial = true;
      else if (key === 'repairs') c.repairs = value === '1';
      else if (key === 'checked') c.checked = value;  // the package does not write checked texts yet
      else if (key === 'runners') c.runners = new Set(value.split(',').flatMap((r) => GROUPS[r] ?? [r]));
      else throw new Error(`case ${c.number} (${name}): unknown option ${option}`);
    }
    cases.push(c);
  }
  return cases;
}

const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
const utf8 = new TextEncoder();

function isUtf8(bytes) {
  try {
    strictUtf8.decode(bytes);
    return true;
  } catch {
    return false;
  }
}

function dictionaryFile(c) {
  return c.dictionary.split(':').slice(1).join(':');
}

function verbosity(c, messages) {
  return c.verbose ? { verbose: true, onMessage: (text) => messages.push(text) } : {};
}

// Loaded for the case's direction only, as the command line's -E and -D load it; with -V its
// statistics go to the messages.
function loadDictionary(c, messages) {
  const options = verbosity(c, messages);
  if (c.direction !== 'list') options.use = c.direction;
  if (c.dictionary === 'builtin') return c.verbose ? verbit.Dictionary.builtin(options) : null;
  const file = dictionaryFile(c);
  return new verbit.Dictionary(new Uint8Array(fs.readFileSync(file)),
                               { ...options, prose: c.dictionary.startsWith('prose:'), name: file });
}

function runOptions(c, dictionary, messages) {
  const options = verbosity(c, messages);
  if (dictionary) options.dictionary = dictionary;
  if (c.direction === 'encode') {
    options.clock = c.clock;
    if (c.lineLength !== null) options.lineLength = c.lineLength;
  } else {
    options.repairs = c.repairs;
    options.keepPartial = c.partial;
  }
  return options;
}

function runCall(c, input, dictionary, messages) {
  const options = runOptions(c, dictionary, messages);
  if (c.direction === 'encode') {
    // A string holds only UTF-8 texts; the package gives the text of a list in another encoding
    // as bytes, through encodeBytes, as a program using such a list does.
    if (c.dictionary !== 'builtin' && !isUtf8(fs.readFileSync(dictionaryFile(c)))) {
      return verbit.encodeBytes(input, options);
    }
    const text = verbit.encode(input, options);
    if (typeof text !== 'string') throw new Error(`encode gave ${typeof text}, not a string`);
    return utf8.encode(text);
  }
  const text = isUtf8(input) ? strictUtf8.decode(input) : input;
  const out = verbit.decode(text, options);
  if (!(out instanceof Uint8Array)) throw new Error('decode gave no Uint8Array');
  return out;
}

async function runStream(c, input, dictionary, messages) {
  const options = runOptions(c, dictionary, messages);
  const transform = c.direction === 'encode' ? new verbit.EncoderStream(options) : new verbit.DecoderStream(options);
  let at = 0;
  const source = new ReadableStream({
    pull(controller) {
      if (at >= input.length) {
        controller.close();
        return;
      }
      controller.enqueue(input.slice(at, at + PIECE));
      at += PIECE;
    },
  });
  const pieces = [];
  const reader = source.pipeThrough(transform).getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (!(value instanceof Uint8Array)) throw new Error('a stream gave a piece that is no Uint8Array');
      pieces.push(value);
    }
  } catch (error) {
    // With keepPartial the pieces given before the failure and the error's partial are the data
    // decoded before it.
    if (c.partial && error instanceof verbit.VerbitError) error.partial = Buffer.concat([...pieces, error.partial ?? new Uint8Array(0)]);
    throw error;
  }
  return Buffer.concat(pieces);
}

async function run(c, input, messages) {
  const dictionary = loadDictionary(c, messages);
  try {
    if (c.direction === 'list') {
      const d = dictionary ?? verbit.Dictionary.builtin();
      const list = d.writeList('out');
      if (d !== dictionary) d.free();
      return list;
    }
    return runner === 'js-call' ? runCall(c, input, dictionary, messages) : await runStream(c, input, dictionary, messages);
  } finally {
    if (dictionary) dictionary.free();
  }
}

function describe(error) {
  if (!(error instanceof verbit.VerbitError)) return `error NOT_VERBIT ${error.name}: ${error.message}`;
  let result = `error ${error.code}`;
  if (error.code === 'WORD_NOT_FOUND') {
    const word = error.wordBytes ? Buffer.from(error.wordBytes) : Buffer.from(String(error.word), 'utf8');
    result += ` word=${word.toString('hex')} line=${error.line} position=${error.position}`;
  }
  return result;
}

for (const c of readCases(casesPath)) {
  if (!c.runners.has(runner)) continue;
  const stem = path.join(work, runner, String(c.number).padStart(3, '0'));
  const input = new Uint8Array(fs.readFileSync(path.join(work, 'inputs', `${String(c.number).padStart(3, '0')}.in`)));
  let output = null;
  let result = 'ok';
  const messages = [];
  try {
    output = await run(c, input, messages);
  } catch (error) {
    // Any failure is recorded as the case's result, so that the table shows it. The package's
    // message is the command line's without the line break that ends it.
    result = describe(error);
    messages.push(`${error.message}\n`);
    if (c.partial && error instanceof verbit.VerbitError && error.partial) output = error.partial;
  }
  fs.rmSync(`${stem}.out`, { force: true });
  if (output !== null) fs.writeFileSync(`${stem}.out`, output);
  fs.writeFileSync(`${stem}.msg`, messages.join(''));
  fs.writeFileSync(`${stem}.result`, `${result}\n`);
}
