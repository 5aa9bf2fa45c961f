// run_js.mjs: the JavaScript column of the same-bytes table. Runs every case of the case file
// through the npm package verbit under node, as a program that imports it does, and writes what
// it gave beside the other runners' results (WORK/js/NNN.out, .msg, .result; see compare_runner.c).
//
//   node run_js.mjs PACKAGE CASES WORK      (PACKAGE: the installed package's folder)
//
// Dictionaries are read from their files with fs and handed over as bytes, named by the path the
// case gives, so that messages name them as the command line does; -V is verbose with onMessage. Texts come back as strings and
// are written as UTF-8; decoding is given the text as a string when it is valid UTF-8. An error's
// message is the command line's without its final line break: the runner puts it back, and
// nothing else, before the messages are compared.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, casesPath, work] = process.argv.slice(2);
if (!work) {
  console.error('usage: node run_js.mjs PACKAGE CASES WORK');
  process.exit(2);
}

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

const RUNNERS = new Set(['cli', 'c-stream', 'c-call', 'python', 'js']);

// The fields of a case line; case_file.py tells their forms.
function readCases(file) {
  const cases = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    const [name, direction, dictionary, input, options = ''] = line.split('\t');
    const c = { number: cases.length + 1, name, direction, dictionary, input, clock: 1767225600,
                lineLength: null, verbose: false, repairs: true, runners: RUNNERS };
    for (const option of options.split(' ').filter(Boolean)) {
      const [key, value] = option.split('=');
      if (key === 'clock') c.clock = Number(value);
      else if (key === 'line') c.lineLength = Number(value);
      else if (key === 'verbose') c.verbose = true;
      else if (key === 'repairs') c.repairs = value === '1';
      else if (key === 'runners') c.runners = new Set(value.split(',').flatMap((r) => (r === 'c' ? ['c-stream', 'c-call'] : [r])));
      else throw new Error(`case ${c.number} (${name}): unknown option ${option}`);
    }
    cases.push(c);
  }
  return cases;
}

// Loaded for the case's direction only, as the command line's -E and -D load it; with -V its
// statistics go to the messages.
function loadDictionary(c, messages) {
  const options = {};
  if (c.direction !== 'list') options.use = c.direction;
  if (c.verbose) Object.assign(options, { verbose: true, onMessage: (text) => messages.push(text) });
  if (c.dictionary === 'builtin') return c.verbose ? verbit.Dictionary.builtin(options) : null;
  const [kind, ...rest] = c.dictionary.split(':');
  const file = rest.join(':');
  return new verbit.Dictionary(new Uint8Array(fs.readFileSync(file)), { ...options, prose: kind === 'prose', name: file });
}

function dictionaryBytes(c) {
  return c.dictionary === 'builtin' ? new Uint8Array(0) : fs.readFileSync(c.dictionary.split(':').slice(1).join(':'));
}

function isUtf8(bytes) {
  try {
    strictUtf8.decode(bytes);
    return true;
  } catch {
    return false;
  }
}

const utf8 = new TextEncoder();
const strictUtf8 = new TextDecoder('utf-8', { fatal: true });

function run(c, input, messages) {
  const dictionary = loadDictionary(c, messages);
  try {
    if (c.direction === 'list') {
      const d = dictionary ?? verbit.Dictionary.builtin();
      const list = d.writeList('out');
      if (d !== dictionary && d.free) d.free();
      return typeof list === 'string' ? utf8.encode(list) : list;
    }
    if (c.direction === 'encode') {
      const options = { clock: c.clock, ...verbosity(c, messages) };
      if (dictionary) options.dictionary = dictionary;
      if (c.lineLength !== null) options.lineLength = c.lineLength;
      // A string holds only UTF-8 texts; the package gives the text of a list in another
      // encoding as bytes, through encodeBytes, as a program using such a list does.
      if (!isUtf8(dictionaryBytes(c))) return verbit.encodeBytes(input, options);
      const text = verbit.encode(input, options);
      if (typeof text !== 'string') throw new Error(`encode gave ${typeof text}, not a string`);
      return utf8.encode(text);
    }
    let text;
    try {
      text = strictUtf8.decode(input);
    } catch {
      text = input; // not UTF-8: the bytes themselves
    }
    const options = { repairs: c.repairs, ...verbosity(c, messages) };
    if (dictionary) options.dictionary = dictionary;
    const out = verbit.decode(text, options);
    if (!(out instanceof Uint8Array)) throw new Error('decode gave no Uint8Array');
    return out;
  } finally {
    if (dictionary && dictionary.free) dictionary.free();
  }
}

function verbosity(c, messages) {
  return c.verbose ? { verbose: true, onMessage: (text) => messages.push(text) } : {};
}

function describe(error) {
  if (!(error instanceof verbit.VerbitError)) return `error UNKNOWN ${error.name}: ${error.message}`;
  let result = `error ${error.code}`;
  if (error.code === 'WORD_NOT_FOUND') {
    const word = error.wordBytes ? Buffer.from(error.wordBytes) : Buffer.from(String(error.word), 'utf8');
    result += ` word=${word.toString('hex')} line=${error.line} position=${error.position}`;
  }
  return result;
}

for (const c of readCases(casesPath)) {
  if (!c.runners.has('js')) continue;
  const stem = path.join(work, 'js', String(c.number).padStart(3, '0'));
  const input = new Uint8Array(fs.readFileSync(path.join(work, 'inputs', `${String(c.number).padStart(3, '0')}.in`)));
  let output = null;
  let result = 'ok';
  const messages = [];
  try {
    output = run(c, input, messages);
  } catch (error) {
    // Any failure is recorded as the case's result, so that the table shows it.
    result = describe(error);
    // The package's message is the command line's without the line break that ends it.
    messages.push(`${error.message}\n`);
  }
  fs.rmSync(`${stem}.out`, { force: true });
  if (output !== null) fs.writeFileSync(`${stem}.out`, output);
  fs.writeFileSync(`${stem}.msg`, messages.join(''));
  fs.writeFileSync(`${stem}.result`, `${result}\n`);
}
