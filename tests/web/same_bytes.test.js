// The page's runs (web/run.mjs on the npm package verbit) under node against the native binary:
// the page's job and the command line it shows, with the same files and the same clock second, must
// give the same output bytes, messages and exit status.
// VERBIT_NATIVE names the native binary (default build/verbit), VERBIT_JS_PACKAGE the package's
// folder (default build-js/package).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const root = path.resolve(__dirname, '../..');
const native = path.resolve(process.env.VERBIT_NATIVE || path.join(root, 'build/verbit'));
const packageDir = path.resolve(process.env.VERBIT_JS_PACKAGE || path.join(root, 'build-js/package'));
let verbit;
let runJob;
let joinBlocks;
before(async () => {
  verbit = await import(path.join(packageDir, 'verbit.js'));
  ({ runJob, joinBlocks } = await import(path.join(root, 'web/run.mjs')));
});

const words = path.join(root, 'data/words');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'verbit-web-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

// The same stream of pseudo-random bytes on every run.
function randomBytes(size, seed) {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

const allBytes = Uint8Array.from({ length: 256 }, (_, i) => i);
const prose = fs.readFileSync(path.join(root, 'README.md'));

function sleep(ms) { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); }

// The native binary reads the clock itself: start well inside a second and keep the run only if
// it ended in the same second, so that the other side can be given that second.
function runNative(dir, args) {
  for (;;) {
    const into = Date.now() % 1000;
    if (into < 50 || into > 600) {
      sleep((1050 - into) % 1000);
      continue;
    }
    const second = Math.floor(Date.now() / 1000);
    const run = spawnSync(native, args, { cwd: dir, maxBuffer: 1 << 30 });
    if (Math.floor(Date.now() / 1000) !== second) continue;
    return { status: run.status, messages: run.stderr, second };
  }
}

// The page's job for one of the command lines it shows: [-E | -D] [-F FILE | -T FILE] [-V]
// [-L N] [-C | --checks=STRENGTH] INPUT OUTPUT, or [-F FILE | -T FILE] [-V] -W LIST, with the files
// read from dir.
function pageJob(args, dir, input, clock) {
  const job = { mode: 'write', clock, verbose: false, dictionary: null };
  const names = [];
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (arg === '-E' || arg === '-D') job.mode = arg === '-E' ? 'encode' : 'decode';
    else if (arg === '-V') job.verbose = true;
    else if (arg === '-L') job.lineLength = Number(args[++i]);
    else if (arg === '-C') job.checked = 'default';
    else if (arg.startsWith('--checks=')) job.checked = arg.slice('--checks='.length);
    else if (arg === '-W') job.outputName = args[++i];
    else if (arg === '-F' || arg === '-T') {
      const file = args[++i];
      job.dictionary = { name: file, bytes: fs.readFileSync(path.resolve(dir, file)), prose: arg === '-T' };
    } else names.push(arg);
  }
  if (job.mode !== 'write') {
    assert.strictEqual(names.length, 2, `the page's command lines name an input and an output: ${args.join(' ')}`);
    job.input = { name: names[0], bytes: input };
    job.outputName = names[1];
  }
  return job;
}

// One command line on both sides, in a folder of the same name, with the same files in it: the
// native program on the files, the page's job on their bytes.
async function bothSides(name, { args, files = {}, input = null, inputName = 'in', output = 'out', collect = [] }) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
  if (input !== null) fs.writeFileSync(path.join(dir, inputName), input);
  const nativeRun = runNative(dir, args);
  let nativeOutput = output && fs.existsSync(path.join(dir, output)) ? fs.readFileSync(path.join(dir, output)) : null;
  // A failed run leaves no named output file. The page's output is written as it comes, and keeps
  // what the run wrote before the failure: natively, that is what the run gives on standard output.
  if (output && nativeRun.status !== 0) {
    assert.strictEqual(nativeOutput, null, `${name}: a failed run left its output file`);
    nativeOutput = spawnSync(native, args.map((a) => (a === output ? '-' : a)), { cwd: dir, maxBuffer: 1 << 30 }).stdout;
  }
  const pageRun = runJob(verbit, pageJob(args, dir, input, nativeRun.second));
  assert.strictEqual(pageRun.abort, null);
  assert.strictEqual(pageRun.status, nativeRun.status, `${name}: exit status`);
  assert.strictEqual(pageRun.messages, nativeRun.messages.toString('utf8'), `${name}: messages`);
  const pageOutput = Buffer.from(joinBlocks(pageRun.output));
  assert.ok(nativeOutput !== null || !output, `${name}: native output`);
  if (output) assert.ok(pageOutput.equals(nativeOutput), `${name}: output bytes`);
  // -W's list is the page's output.
  for (const file of collect) {
    assert.ok(pageRun.status === 0 && pageOutput.equals(fs.readFileSync(path.join(dir, file))), `${name}: ${file}`);
  }
  return { status: nativeRun.status, messages: nativeRun.messages.toString('latin1'), output: nativeOutput,
           second: nativeRun.second, page: pageRun };
}

const roundTrips = [
  { name: 'empty input', data: new Uint8Array(0), options: [] },
  { name: 'one byte', data: Uint8Array.of(0xa5), options: [] },
  { name: 'all 256 byte values', data: allBytes, options: [] },
  { name: '1 MiB of random bytes', data: randomBytes(1 << 20, 11), options: [] },
  { name: 'line length 1', data: randomBytes(300, 5), options: ['-L', '1'] },
  { name: 'verbose statistics', data: randomBytes(5000, 6), options: ['-V'] },
  { name: 'prose dictionary', data: randomBytes(2000, 7), options: ['-T', 'prose.txt'], files: { 'prose.txt': prose } },
  { name: 'a checked text', data: randomBytes(5000, 12), options: ['-C'] },
  { name: 'a checked text, light, with -V', data: randomBytes(3000, 13), options: ['--checks=light', '-V'] },
  { name: 'a checked text, heavy, line length 30', data: randomBytes(3000, 14), options: ['-L', '30', '--checks=heavy'] },
];

for (const { name, data, options, files } of roundTrips) {
  test(`${name}: the same cover text and the same bytes back`, async () => {
    const dictionary = options.includes('-T') ? [] : ['-F', words];
    const encoded = await bothSides(`${name}-E`, { args: ['-E', ...dictionary, ...options, 'in', 'out'], input: data, files });
    assert.strictEqual(encoded.status, 0);
    // Decoding tells the format by itself and takes the lines as they come.
    const decodeOptions = options.filter((o, i) => o !== '-L' && options[i - 1] !== '-L' && o !== '-C' && !o.startsWith('--checks='));
    const decoded = await bothSides(`${name}-D`, {
      args: ['-D', ...dictionary, ...decodeOptions, 'in', 'out'], input: encoded.output, files,
    });
    assert.strictEqual(decoded.status, 0);
    assert.ok(decoded.output.equals(Buffer.from(data)), 'the decoded bytes are the data');
    assert.deepStrictEqual([decoded.page.checked, decoded.page.corrections], [decodeOptions.length < options.length &&
      options.some((o) => o === '-C' || o.startsWith('--checks=')), []]);
  });
}

// A checked text with words changed, lost and added: corrected on both sides alike; and one cut
// past correcting, which fails alike, with what was put right before still listed.
test('a damaged checked text: the same bytes, messages and status, and its corrections', async () => {
  const data = randomBytes(6000, 15);
  const made = spawnSync(native, ['-E', '-C'], { input: data });
  assert.strictEqual(made.status, 0);
  const lines = made.stdout.toString().split('\n');
  const changed = (line, change) => {
    const words = lines[line].split(' ');
    change(words);
    lines[line] = words.join(' ');
  };
  changed(2, (w) => { w[1] = w[1] === 'zebra' ? 'yak' : 'zebra'; });
  changed(30, (w) => w.splice(2, 1));
  changed(70, (w) => w.splice(1, 0, 'aardvark'));
  const damaged = Buffer.from(lines.join('\n'));
  for (const options of [[], ['-V']]) {
    const run = await bothSides(`checked-damage${options.join('')}`, { args: ['-D', ...options, 'in', 'out'], input: damaged });
    assert.strictEqual(run.status, 0, run.messages);
    assert.ok(run.output.equals(Buffer.from(data)));
    assert.strictEqual(run.page.checked, true);
    assert.deepStrictEqual(run.page.corrections.map((c) => [c.line, c.found === '', c.corrected === '']),
                           [[3, false, false], [31, true, false], [71, false, true]]);
  }
  const cut = await bothSides('checked-cut', { args: ['-D', 'in', 'out'],
    input: Buffer.from([...lines.slice(0, 150), ...lines.slice(175)].join('\n')) });
  assert.strictEqual(cut.status, 2);
  assert.match(cut.messages, /cannot be corrected/);
  assert.strictEqual(cut.page.checked, true);
  assert.deepStrictEqual(cut.page.corrections.map((c) => c.line).slice(0, 3), [3, 31, 71], 'what was put right before');
});

test('the built-in dictionary is verbit\'s own word list', async () => {
  const data = randomBytes(1000, 8);
  const native = await bothSides('default-native', { args: ['-E', '-F', words, 'in', 'out'], input: data });
  const page = runJob(verbit, pageJob(['-E', 'in', 'out'], work, data, native.second));
  assert.strictEqual(page.status, 0);
  // The same clock second: the decoy, and so the line breaks it moves, are the same too.
  assert.ok(Buffer.from(joinBlocks(page.output)).equals(native.output), 'the built-in list gives -F words\'s text');
});

// The page's own command lines for the built-in list, which name no dictionary.
test('the built-in list with no -F: the same cover text and the same bytes back', async () => {
  const data = randomBytes(4000, 10);
  const encoded = await bothSides('built-in-E', { args: ['-E', 'in', 'out'], input: data });
  assert.strictEqual(encoded.status, 0);
  for (const options of [[], ['-V']]) {
    const decoded = await bothSides(`built-in-D${options.join('')}`, { args: ['-D', ...options, 'in', 'out'], input: encoded.output });
    assert.strictEqual(decoded.status, 0);
    assert.ok(decoded.output.equals(Buffer.from(data)));
  }
});

// A cover text of the random data, made natively, to damage.
function coverOf(data) {
  const run = spawnSync(native, ['-E', '-F', words], { input: data, maxBuffer: 1 << 28 });
  assert.strictEqual(run.status, 0);
  return run.stdout.toString('latin1');
}

const cover = coverOf(randomBytes(3000, 9));
const coverWords = cover.split(/[\s.,?!]+/).filter(Boolean);
const middle = cover.indexOf(' ', cover.length / 2);
const withUnknownWord = `${cover.slice(0, middle)} Xyzzyqq${cover.slice(middle)}`;
const damaged = [
  { name: 'a damaged text', text: cover.replace(coverWords[40], coverWords[41]).slice(0, cover.length / 2), options: [] },
  { name: 'an unknown word', text: withUnknownWord, options: [] },
  { name: 'an unknown word with -V', text: withUnknownWord, options: ['-V'] },
];
// Channel changes the decoder repairs, in UTF-8 bytes written as Latin-1 characters.
const repaired = [
  { name: 'no-break spaces', text: cover.split(' ').join('\u00C2\u00A0') },
  { name: 'tabs and capitals at line starts', text: cover.split(' ').join('\t').replace(/^([a-z])/gm, (m) => m.toUpperCase()) },
  { name: 'a first line of a space', text: ` \n${cover}` },
];
for (const { name, text } of repaired) {
  damaged.push({ name: `${name}, repaired`, text, options: [] });
  damaged.push({ name: `${name}, repaired, with -V`, text, options: ['-V'] });
}

for (const { name, text, options } of damaged) {
  test(`${name}: the same bytes, message and status`, async () => {
    const input = Buffer.from(text, 'latin1');
    assert.notStrictEqual(text, cover);
    await bothSides(name, { args: ['-D', '-F', words, ...options, 'in', 'out'], input });
  });
}

test('a text with no-break spaces decodes to its data', async () => {
  const input = Buffer.from(repaired[0].text, 'latin1');
  const run = await bothSides('repaired', { args: ['-D', '-F', words, 'in', 'out'], input });
  assert.strictEqual(run.status, 0);
  assert.deepStrictEqual(Buffer.from(run.output), Buffer.from(randomBytes(3000, 9)));
});

test('an unknown word fails with the message and keeps the partial data', async () => {
  const input = Buffer.from(withUnknownWord, 'latin1');
  const run = await bothSides('unknown-word', { args: ['-D', '-F', words, 'in', 'out'], input });
  assert.strictEqual(run.status, 2);
  assert.match(run.messages, /^Disaster!! {2}Word "Xyzzyqq" not found in dictionary\./);
  assert.ok(run.output.length > 0);
});

test('-W writes the same word list, from a word list and from prose', async () => {
  await bothSides('W-list', { args: ['-F', words, '-W', 'list.txt'], output: null, collect: ['list.txt'] });
  await bothSides('W-prose', {
    args: ['-T', 'prose.txt', '-V', '-W', 'list.txt'], files: { 'prose.txt': prose }, output: null, collect: ['list.txt'],
  });
});

// The page gives the program only command lines it made itself, and files it has read: what can
// fail is the dictionary.
const failures = [
  { name: 'an empty word list', args: ['-E', '-F', 'empty.txt', 'in', 'out'], files: { 'empty.txt': '' } },
  { name: 'a word list of one word', args: ['-D', '-F', 'one.txt', 'in', 'out'], files: { 'one.txt': 'alone\n' } },
  { name: 'a word list with an empty line', args: ['-E', '-F', 'gap.txt', 'in', 'out'],
    files: { 'gap.txt': 'apple\n\nbanana\ncherry\n' } },
  { name: 'a word list with an empty line, with -V', args: ['-E', '-F', 'gap.txt', '-V', 'in', 'out'],
    files: { 'gap.txt': 'apple\n\nbanana\ncherry\n' } },
  { name: 'prose with no words', args: ['-E', '-T', 'blank.txt', 'in', 'out'], files: { 'blank.txt': '... !\n' } },
];

for (const { name, args, files } of failures) {
  test(`${name}: the same message and status`, async () => {
    const run = await bothSides(name, { args, files, input: allBytes });
    assert.strictEqual(run.status, 2);
  });
}
