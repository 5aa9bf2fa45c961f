// The package's functions against the native program: the same text at the same clock second,
// the same bytes back, the same messages; streams cut anywhere give what one call gives; errors
// carry their facts; memory is freed whatever happens. VERBIT_JS_PACKAGE names the package's
// folder (default build-js/package), VERBIT_NATIVE the program (default build/verbit).
import { test } from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { damaged, programCorrections } from './checked-damage.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
const packageDir = path.resolve(process.env.VERBIT_JS_PACKAGE || path.join(root, 'build-js/package'));
const native = path.resolve(process.env.VERBIT_NATIVE || path.join(root, 'build/verbit'));
// Every instance the package makes is seen here, so that a test can look at the memory of the one
// in use (the package makes a new one once a grown memory holds nothing).
const instances = [];
const PlainInstance = WebAssembly.Instance;
WebAssembly.Instance = function (compiled, imports) {
  const made = new PlainInstance(compiled, imports);
  instances.push(made);
  return made;
};
const wasmMemory = () => Object.values(instances.at(-1).exports).find((e) => e instanceof WebAssembly.Memory);
const verbit = await import(path.join(packageDir, 'verbit.js'));
const { encode, encodeBytes, decode, Dictionary, Encoder, Decoder, EncoderStream, DecoderStream, VerbitError } = verbit;

const words = path.join(root, 'data/words');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'verbit-js-api-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function randomBytes(size, seed) {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

const tail = (bytes) => Buffer.from(bytes).subarray(Buffer.from(bytes).indexOf(0x20));
function nativeRun(args, input) {
  const done = spawnSync(native, args, { input, maxBuffer: 1 << 30, cwd: work });
  return { status: done.status, stdout: done.stdout, stderr: done.stderr.toString() };
}

function sleep(ms) { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); }

// The native program reads the clock itself: start well inside a second and keep the run only if
// it ended in the same second, so that the package can be given that second.
function nativeAtSecond(args, input) {
  for (;;) {
    const into = Date.now() % 1000;
    if (into < 50 || into > 600) {
      sleep((1050 - into) % 1000);
      continue;
    }
    const second = Math.floor(Date.now() / 1000);
    const done = nativeRun(args, input);
    if (Math.floor(Date.now() / 1000) === second) return { ...done, second };
  }
}

const latin1 = Uint8Array.from([...'caf\xe9\nna\xefve\nthe\nof\nand\nto\nin\nis\n'].map((c) => c.charCodeAt(0)));
fs.writeFileSync(path.join(work, 'latin1.txt'), latin1);
const prose = fs.readFileSync(path.join(root, 'README.md'));
fs.writeFileSync(path.join(work, 'prose.txt'), prose);

const cases = [
  { name: 'the built-in list', args: [], load: () => null, data: randomBytes(5000, 1) },
  { name: '-F data/words', args: ['-F', words], load: () => new Dictionary(fs.readFileSync(words)), data: randomBytes(3000, 2) },
  { name: '-T prose', args: ['-T', 'prose.txt'], load: () => new Dictionary(prose, { prose: true }), data: randomBytes(700, 3) },
  { name: '-F a Latin-1 list', args: ['-F', 'latin1.txt'], load: () => new Dictionary(latin1), data: randomBytes(300, 4) },
  { name: '-L 1', args: ['-L', '1'], load: () => null, data: randomBytes(200, 5), lineLength: 1 },
  { name: 'empty data', args: [], load: () => null, data: new Uint8Array(0) },
];

for (const { name, args, load, data, lineLength } of cases) {
  test(`${name}: the native program's text, and the data back from both`, () => {
    const dictionary = load();
    const made = nativeAtSecond(['-E', ...args], data);
    assert.strictEqual(made.status, 0, made.stderr);
    const text = encodeBytes(data, { dictionary, lineLength, clock: made.second });
    assert.ok(Buffer.from(text).equals(made.stdout), 'the same text');
    const decodeArgs = args.filter((a, i) => a !== '-L' && args[i - 1] !== '-L');
    assert.ok(nativeRun(['-D', ...decodeArgs], text).stdout.equals(Buffer.from(data)), 'the program decodes the text');
    assert.deepStrictEqual(decode(made.stdout, { dictionary }), data);
    dictionary?.free();
  });
}

test('the clock second picks the decoy, and nothing else', () => {
  const data = randomBytes(400, 6);
  const texts = [0, 1, 2 ** 32 + 1, new Date(1000)].map((clock) => encode(data, { clock }));
  assert.strictEqual(texts[1], texts[2], 'the second is taken modulo 2^32');
  assert.strictEqual(texts[1], texts[3], 'a Date is its second');
  assert.strictEqual(tail(Buffer.from(texts[0])).toString(), tail(Buffer.from(texts[1])).toString());
  for (const text of texts) assert.deepStrictEqual(decode(text), data);
  assert.deepStrictEqual(decode(encode('typed text')), new TextEncoder().encode('typed text'));
});

test('streams cut into pieces of any size give the one call\'s text and data', async () => {
  const data = randomBytes(3 << 20, 7);
  const whole = encodeBytes(data, { clock: 99 });
  for (const cut of [1 << 20, 65536, 4093]) {
    const encoder = new Encoder({ clock: 99 });
    const parts = [];
    for (let at = 0; at < data.length; at += cut) parts.push(encoder.write(data.subarray(at, at + cut)));
    parts.push(encoder.end());
    assert.ok(Buffer.concat(parts).equals(Buffer.from(whole)), `encoded in pieces of ${cut}`);
  }
  const pieces = (bytes, cut) => new ReadableStream({
    start(controller) {
      for (let at = 0; at < bytes.length; at += cut) controller.enqueue(bytes.slice(at, at + cut));
      controller.close();
    },
  });
  const collect = async (stream) => {
    const parts = [];
    for await (const part of stream) {
      assert.ok(part instanceof Uint8Array);
      parts.push(part);
    }
    return Buffer.concat(parts);
  };
  const streamed = await collect(pieces(data, 77777).pipeThrough(new EncoderStream({ clock: 99 })));
  assert.ok(streamed.equals(Buffer.from(whole)));
  const back = await collect(pieces(whole, 333).pipeThrough(new DecoderStream()));
  assert.ok(back.equals(Buffer.from(data)));
});

test('an unknown word: the program\'s message, the word, its line and its number', async () => {
  const text = Buffer.from(encode(randomBytes(2000, 8), { clock: 5 }));
  const middle = text.indexOf(0x0a, text.length / 2) + 1;
  const broken = Buffer.concat([text.subarray(0, middle), Buffer.from('Xyzzy\u00A0qq '), text.subarray(middle)]);
  const line = broken.subarray(0, middle).toString().split('\n').length;
  const position = broken.subarray(0, middle).toString().split(/[ .?!"`;:,()[\]{}\n\r]+/).filter(Boolean).length;
  const expected = nativeRun(['-D'], broken);
  assert.strictEqual(expected.status, 2);
  for (const call of [() => decode(broken), () => { const d = new Decoder(); d.write(broken); d.end(); }]) {
    assert.throws(call, (e) => {
      assert.ok(e instanceof VerbitError && e instanceof Error);
      assert.deepStrictEqual([e.code, e.word, e.line, e.position], ['WORD_NOT_FOUND', 'Xyzzy\u00A0qq', line, position]);
      assert.deepStrictEqual(e.wordBytes, new TextEncoder().encode('Xyzzy\u00A0qq'));
      assert.strictEqual(`${e.message}\n`, expected.stderr);
      assert.strictEqual(e.partial, null);
      return true;
    });
  }
  // keepPartial: the bytes before the word, as the program writes them on standard output.
  assert.throws(() => decode(broken, { keepPartial: true }), (e) => {
    assert.ok(Buffer.from(e.partial).equals(expected.stdout));
    return e.partial.length > 0;
  });
  const stream = new Blob([broken]).stream().pipeThrough(new DecoderStream());
  await assert.rejects(async () => { for await (const part of stream) void part; },
                       (e) => e.code === 'WORD_NOT_FOUND' && `${e.message}\n` === expected.stderr);
});

test('a damaged text, repairs off, and a text with no words', () => {
  const text = encode(randomBytes(500, 9), { clock: 5 });
  const cut = text.slice(0, text.lastIndexOf(' ', text.length / 2));
  fs.writeFileSync(path.join(work, 'cover.txt'), cut);
  const expected = nativeRun(['-D', 'cover.txt']);
  assert.strictEqual(expected.status, 2);
  assert.throws(() => decode(cut, { inputName: 'cover.txt' }), (e) => e.code === 'DAMAGED' && `${e.message}\n` === expected.stderr);
  const curly = text.replace(/ /g, '\u00A0');
  assert.deepStrictEqual(decode(curly), randomBytes(500, 9), 'no-break spaces are read as spaces');
  assert.throws(() => decode(curly, { repairs: false }), (e) => e.code === 'WORD_NOT_FOUND');
  assert.throws(() => decode(''), (e) => e.code === 'DAMAGED' && `${e.message}\n` === nativeRun(['-D'], '').stderr);
});

test('-V: the program\'s statistics and counts, through onMessage', () => {
  const data = randomBytes(1000, 10);
  const lines = [];
  const dictionary = new Dictionary(fs.readFileSync(words), { name: words, use: 'encode', verbose: true, onMessage: (t) => lines.push(t) });
  const expected = nativeAtSecond(['-E', '-V', '-F', words], data);
  const text = encodeBytes(data, { dictionary, verbose: true, onMessage: (t) => lines.push(t), clock: expected.second });
  dictionary.free();
  assert.ok(lines.every((line) => line.endsWith('\n')));
  assert.strictEqual(lines.join(''), expected.stderr);
  assert.ok(Buffer.from(text).equals(expected.stdout));
});

function nativeList(args) {
  const list = path.join(work, 'list.txt');
  fs.rmSync(list, { force: true });
  assert.strictEqual(nativeRun([...args, '-W', list]).status, 0);
  return fs.readFileSync(list);
}

test('dictionaries: counts, -W, errors with the program\'s messages', () => {
  const builtin = Dictionary.builtin();
  const list = new Dictionary(fs.readFileSync(words), { name: 'words' });
  assert.deepStrictEqual([builtin.wordCount, builtin.bitsPerWord], [list.wordCount, list.bitsPerWord]);
  assert.ok(Buffer.from(builtin.writeList()).equals(nativeList([])), 'verbit\'s own list');
  const fromProse = new Dictionary(prose, { prose: true });
  assert.ok(Buffer.from(fromProse.writeList()).equals(nativeList(['-T', 'prose.txt'])), 'the list of the prose');
  for (const d of [builtin, list, fromProse]) d.free();
  fs.writeFileSync(path.join(work, 'one.txt'), 'alone\n');
  assert.throws(() => decode('Alone alone.', { dictionary: new Dictionary('alone\n', { name: 'one.txt' }) }), (e) =>
    e.code === 'DICTIONARY' && `${e.message}\n` === nativeRun(['-D', '-F', 'one.txt'], 'Alone alone.').stderr);
  fs.writeFileSync(path.join(work, 'gap.txt'), 'apple\n\nbanana\ncherry\n');
  const gap = new Dictionary('apple\n\nbanana\ncherry\n', { name: 'gap.txt' });
  const refused = nativeRun(['-E', '-F', 'gap.txt'], 'x');
  assert.strictEqual(refused.status, 2);
  assert.throws(() => encode('x', { dictionary: gap }), (e) => e.code === 'DICTIONARY' && `${e.message}\n` === refused.stderr);
});

test('a Latin-1 list: encodeBytes and decode keep every byte; encode says NOT_UTF8', () => {
  const dictionary = new Dictionary(latin1, { name: 'latin1.txt' });
  const data = randomBytes(100, 11);
  const text = encodeBytes(data, { dictionary, clock: 0 });
  assert.ok(text.includes(0xe9) || text.includes(0xef));
  assert.deepStrictEqual(decode(text, { dictionary }), data);
  assert.throws(() => encode(data, { dictionary, clock: 0 }), (e) => e instanceof VerbitError && e.code === 'NOT_UTF8');
  dictionary.free();
});

test('bad arguments are refused, and a freed dictionary is not used', () => {
  assert.throws(() => encode(42), TypeError);
  assert.throws(() => encode('x', { lineLength: 1.5 }), TypeError);
  for (const lineLength of [0, 4097, 2 ** 40]) assert.throws(() => encode('x', { lineLength }), (e) => e.code === 'USAGE');
  assert.throws(() => encode('x', { dictionary: {} }), TypeError);
  const dictionary = Dictionary.builtin();
  const encoder = new Encoder({ dictionary, clock: 0 });
  dictionary.free();
  assert.throws(() => dictionary.wordCount, (e) => e.code === 'USAGE');
  // The encoder keeps the dictionary it was made with until it ends.
  const text = Buffer.concat([encoder.write('still works'), encoder.end()]);
  assert.strictEqual(new TextDecoder().decode(decode(text)), 'still works');
  assert.throws(() => encoder.write('x'), (e) => e.code === 'USAGE');
  // A typed array is taken as its bytes.
  const pair = new Uint16Array([0x6968]);
  assert.deepStrictEqual(encodeBytes(pair, { clock: 0 }), encodeBytes(new Uint8Array(pair.buffer), { clock: 0 }));
});

test('memory stays flat over many runs and streams', () => {
  const data = randomBytes(1 << 16, 12);
  const heap = () => wasmMemory().buffer.byteLength;
  const text = encode(data, { clock: 0 });
  for (let i = 0; i < 30; i++) decode(text);
  const before = heap();
  for (let i = 0; i < 200; i++) {
    decode(encode(data, { clock: i }));
    new Encoder().free();
    const d = new Decoder();
    d.write(text.slice(0, 100));
    d.free();
    try { decode('Cold xyzzyqq hello.'); } catch (e) { void e; }
  }
  // The WebAssembly memory would grow by many megabytes if any run leaked its buffers.
  assert.ok(heap() - before < 8 << 20, `${heap() - before} more bytes`);
});

test('an onMessage that throws fails the call with its exception, and leaves the library sound', () => {
  const boom = new Error('listener failed');
  const throwing = { verbose: true, onMessage: () => { throw boom; } };
  assert.throws(() => Dictionary.builtin(throwing), (e) => e === boom);
  assert.throws(() => encode('data', { ...throwing, clock: 0 }), (e) => e === boom);
  const encoder = new Encoder({ ...throwing, clock: 0 });
  encoder.write('data');
  assert.throws(() => encoder.end(), (e) => e === boom);
  assert.throws(() => encoder.write('more'), (e) => e.code === 'USAGE', 'the run has ended');
  assert.throws(() => encode('x', { onMessage: 'not a function' }), TypeError);
  assert.deepStrictEqual(decode(encode('still sound', { clock: 0 })), new TextEncoder().encode('still sound'));
});

// A listener that throws, or calls back into its own run, or frees it: the call fails with what
// the listener threw (or says what it did), the run is ended, and the library stays sound.
test('a listener that throws, calls its own run or frees it fails the call, ends the run, and leaves the library sound', () => {
  const boom = new Error('listener failed');
  const data = randomBytes(4000, 16);
  const checkedText = damaged(encode(data, { clock: 1, checked: true }), [[3, 'change']]);
  const reentered = (e) => e instanceof VerbitError && e.code === 'USAGE' &&
    e.message === 'verbit: the stream was called from inside one of its own listeners.';
  const freed = (e) => e instanceof VerbitError && e.code === 'USAGE' &&
    e.message === 'verbit: the stream was freed by one of its own listeners.';
  const ended = (e) => e instanceof VerbitError && e.message === 'verbit: the stream has ended.';
  // [name, make(listen) -> run, the call, listen(run), what the call throws]
  // A checked text's decoder tells of a corrected word as it reads it: within write().
  const decoding = (listen) => new Decoder({ verbose: true, onMessage: listen });
  const encoding = (listen) => new Encoder({ verbose: true, onMessage: listen, clock: 0 });
  const correcting = (listen) => new Decoder({ onCorrection: listen });
  const cases = [
    ['onMessage throws while decoding', decoding, (r) => r.write(checkedText), () => { throw boom; }, (e) => e === boom],
    ['onMessage writes to its own decoder', decoding, (r) => r.write(checkedText), (r) => r.write('x'), reentered],
    ['onMessage ends its own decoder', decoding, (r) => r.write(checkedText), (r) => r.end(), reentered],
    ['onMessage frees its own decoder', decoding, (r) => r.write(checkedText), (r) => r.free(), freed],
    ['onMessage frees its own decoder, then throws', decoding, (r) => r.write(checkedText), (r) => { r.free(); throw boom; },
      (e) => e === boom],
    ['onMessage throws at the encoder\'s end', encoding, (r) => { r.write(data); return r.end(); }, () => { throw boom; },
      (e) => e === boom],
    ['onMessage frees its own encoder', encoding, (r) => { r.write(data); return r.end(); }, (r) => r.free(), freed],
    ['onCorrection throws', correcting, (r) => { r.write(checkedText); return r.end(); }, () => { throw boom; },
      (e) => e === boom],
    ['onCorrection ends its decoder again', correcting, (r) => { r.write(checkedText); return r.end(); }, (r) => r.end(),
      ended],
  ];
  const heap = () => wasmMemory().buffer.byteLength;
  const before = heap();
  for (let round = 0; round < 10; round++) {
    for (const [name, make, call, listen, thrown] of cases) {
      let run = null;
      run = make(() => listen(run));
      assert.throws(() => call(run), thrown, name);
      assert.throws(() => run.write('more'), ended, `${name}: the run has ended`);
      run.free();
    }
  }
  // Each run left live, or its memory left unfreed, would hold a megabyte or more.
  assert.ok(heap() - before < 8 << 20, `${heap() - before} more bytes`);
  // A load whose listener throws gives its dictionary back (a live one keeps the instance, whose
  // replacement would hide a leak).
  const held = new Dictionary(fs.readFileSync(words));
  const loading = heap();
  for (let i = 0; i < 10; i++) {
    assert.throws(() => new Dictionary(fs.readFileSync(words), { verbose: true, onMessage: () => { throw boom; } }),
      (e) => e === boom);
  }
  assert.ok(heap() - loading < 16 << 20, `${heap() - loading} more bytes after the loads`);
  held.free();
  assert.deepStrictEqual(decode(encode(data, { clock: 0 })), data);
  const decoder = correcting(() => {});
  assert.deepStrictEqual(new Uint8Array(Buffer.concat([decoder.write(checkedText), decoder.end()])), data);
  assert.strictEqual(decoder.corrections.length, 1);
});

test('a stream whose sink fails frees its run', async () => {
  const { DecoderTransform } = await import(path.join(packageDir, 'node.js'));
  const { pipeline } = await import('node:stream/promises');
  const { Readable, Writable } = await import('node:stream');
  const text = encodeBytes(randomBytes(1 << 20, 17), { clock: 0 });
  const sinkFailure = new Error('sink failed');
  const heap = () => wasmMemory().buffer.byteLength;
  const before = heap();
  // A run left live holds most of a megabyte; its text is longer than the first chunk a stream reads.
  for (let i = 0; i < 20; i++) {
    const web = new Blob([text]).stream().pipeThrough(new DecoderStream());
    await assert.rejects(web.pipeTo(new WritableStream({ write() { throw sinkFailure; } })), (e) => e === sinkFailure);
    await assert.rejects(pipeline(Readable.from([text]), new DecoderTransform(),
      new Writable({ write(chunk, encoding, done) { done(sinkFailure); } })), (e) => e === sinkFailure);
  }
  assert.ok(heap() - before < 8 << 20, `${heap() - before} more bytes`);
});

test('a clock before 1970 is taken modulo 2^32, as the program takes it, and not as "now"', () => {
  const data = randomBytes(300, 13);
  const last = encode(data, { clock: 2 ** 32 - 1 });
  for (const clock of [-1, new Date(-1000), new Date(-1), -1 - 2 ** 32]) {
    assert.strictEqual(encode(data, { clock }), last, String(clock));
  }
  assert.notStrictEqual(encode(data, { clock: 0 }), last);
});

test('Dictionary.free() under a live Encoder keeps the stream working', () => {
  const list = (seed) => Array.from({ length: 3000 }, (_, i) => `w${seed}x${i}`).join('\n');
  const data = randomBytes(5000, 14);
  const dictionary = new Dictionary(list(0));
  const encoder = new Encoder({ dictionary, clock: 3 });
  const head = encoder.write(data.subarray(0, 100));
  dictionary.free();
  // Others take the memory a freed dictionary would have given back.
  const others = Array.from({ length: 50 }, (_, i) => new Dictionary(list(i + 1)));
  const text = Buffer.concat([head, encoder.write(data.subarray(100)), encoder.end()]);
  for (const other of others) other.free();
  const fresh = new Dictionary(list(0));
  assert.ok(text.equals(Buffer.from(encodeBytes(data, { dictionary: fresh, clock: 3 }))));
  assert.deepStrictEqual(decode(text, { dictionary: fresh }), data);
  fresh.free();
});

test('options are checked by type and range, and the message shows the value given', () => {
  const refused = [
    [() => encode('x', { lineLength: 2 ** 40 }), VerbitError, 'The line length needs a number from 1 to 4096, not "1099511627776".'],
    [() => encode('x', { lineLength: 0 }), VerbitError, 'The line length needs a number from 1 to 4096, not "0".'],
    [() => new Encoder({ lineLength: -5 }), VerbitError, 'The line length needs a number from 1 to 4096, not "-5".'],
    [() => encode('x', { lineLength: '65' }), TypeError, 'verbit: lineLength must be a whole number, not "65"'],
    [() => encode('x', { lineLength: 1.5 }), TypeError, 'verbit: lineLength must be a whole number, not 1.5'],
    [() => encode('x', { clock: new Date('x') }), TypeError, 'verbit: clock must be a whole number of seconds or a Date, not an invalid Date'],
    [() => encode('x', { clock: NaN }), TypeError, 'verbit: clock must be a whole number of seconds or a Date, not NaN'],
    [() => encode('x', { clock: 10n }), TypeError, 'verbit: clock must be a whole number of seconds or a Date, not 10n'],
    [() => new Dictionary(null, { use: 'both' }), TypeError, 'verbit: use must be \'encode\' or \'decode\', not "both"'],
    [() => new Dictionary('a\nb\n', { prose: 'yes' }), TypeError, 'verbit: prose must be true or false, not "yes"'],
    [() => new Dictionary('a\nb\n', { name: 7 }), TypeError, 'verbit: name must be a string, not 7'],
    [() => decode('x', { repairs: 0 }), TypeError, 'verbit: repairs must be true or false, not 0'],
    [() => new Decoder({ keepPartial: 'no' }), TypeError, 'verbit: keepPartial must be true or false, not "no"'],
    [() => decode('x', { inputName: {} }), TypeError, 'verbit: inputName must be a string, not an object ([object Object])'],
    [() => encode('x', { onMessage: 'log' }), TypeError, 'verbit: onMessage must be a function, not "log"'],
    [() => encode('x', { dictionary: [] }), TypeError, 'verbit: dictionary must be a Dictionary, not an array'],
    [() => encode('x', 65), TypeError, 'verbit: options must be an object, not 65'],
    [() => encode(42), TypeError, 'verbit: the data must be a Uint8Array, an ArrayBuffer, a typed array or a string, not 42'],
  ];
  for (const [call, kind, message] of refused) {
    assert.throws(call, (e) => e instanceof kind && e.message === message, message);
  }
  // The library is still sound after each refusal, and the edges of the range are taken.
  for (const lineLength of [1, 4096]) assert.deepStrictEqual(decode(encode('x', { lineLength })), new TextEncoder().encode('x'));
});

// The module's memory is seen through its instance, caught as the package makes it.
test('a big one-call run leaves the WebAssembly memory the size of a stream', () => {
  const done = spawnSync(process.execPath, ['--input-type=module', '-e', `
    const Instance = WebAssembly.Instance;
    let memory = null;
    WebAssembly.Instance = function (compiled, imports) {
      const made = new Instance(compiled, imports);
      memory = Object.values(made.exports).find((e) => e instanceof WebAssembly.Memory);
      return made;
    };
    const { encodeBytes, decode } = await import(${JSON.stringify(path.join(packageDir, 'verbit.js'))});
    const sizes = [memory.buffer.byteLength];
    const data = new Uint8Array(24 << 20).map((_, i) => (i * 7919) >> 5);
    const text = encodeBytes(data, { clock: 1 });
    sizes.push(memory.buffer.byteLength);
    const back = decode(text);
    sizes.push(memory.buffer.byteLength);
    console.log(JSON.stringify({ sizes, text: text.length, same: Buffer.from(back).equals(Buffer.from(data)) }));`],
  { encoding: 'utf8' });
  assert.strictEqual(done.status, 0, done.stderr);
  const { sizes, text, same } = JSON.parse(done.stdout);
  assert.ok(same && text > 100 << 20);
  // A call that copied its input or its result in whole would grow it by either.
  for (const size of sizes) assert.ok(size <= sizes[0] + (16 << 20), `${sizes} bytes of WebAssembly memory`);
});

test('where the module cannot be compiled at import, calls say to await init(), which then makes it ready', () => {
  const done = spawnSync(process.execPath, ['--input-type=module', '-e', `
    const Module = WebAssembly.Module;
    WebAssembly.Module = function () { throw new RangeError('too big to compile at once here'); };
    const verbit = await import(${JSON.stringify(path.join(packageDir, 'verbit.js'))});
    WebAssembly.Module = Module;
    try { verbit.encode('x'); } catch (e) { console.log(e.code); console.log(e.message); }
    await verbit.init();
    await verbit.ready;
    console.log(new TextDecoder().decode(verbit.decode(verbit.encode('back', { clock: 0 }))), verbit.version.length > 0);`],
  { encoding: 'utf8' });
  assert.strictEqual(done.status, 0, done.stderr);
  assert.strictEqual(done.stdout, 'NOT_READY\nverbit: the WebAssembly module is not ready (compiling it at once failed: ' +
                     'too big to compile at once here): await init() before the first call.\nback true\n');
});

// Instances are seen as the package makes them: a new one means the old one's memory was let go.
test('once a big dictionary is freed and nothing else lives, the memory it grew is given back', () => {
  const done = spawnSync(process.execPath, ['--input-type=module', '-e', `
    const Instance = WebAssembly.Instance;
    const memories = [];
    WebAssembly.Instance = function (compiled, imports) {
      const made = new Instance(compiled, imports);
      memories.push(Object.values(made.exports).find((e) => e instanceof WebAssembly.Memory));
      return made;
    };
    const { Dictionary, Encoder, encode, decode } = await import(${JSON.stringify(path.join(packageDir, 'verbit.js'))});
    const size = () => memories[memories.length - 1].buffer.byteLength >> 20;
    const before = encode('same text', { clock: 2 });
    const words = Array.from({ length: 2000000 }, (_, i) => 'w' + i.toString(36)).join('\\n');
    const steps = [];
    // While another object lives, the instance stays, and so does what it holds.
    const kept = new Dictionary('alpha\\nbeta\\ngamma\\ndelta\\n');
    let big = new Dictionary(words);
    steps.push([memories.length, size() > 64]);
    const encoder = new Encoder({ dictionary: kept, clock: 0 });
    big.free();
    steps.push([memories.length, kept.wordCount]);
    const keptText = Buffer.concat([encoder.write('kept'), encoder.end()]);
    kept.free();
    // Nothing lives now: a new instance, at its first size, that works as the old one did.
    steps.push([memories.length, size(), encode('same text', { clock: 2 }) === before]);
    const back = new TextDecoder().decode(decode(keptText, { dictionary: new Dictionary('alpha\\nbeta\\ngamma\\ndelta\\n') }));
    console.log(JSON.stringify({ steps, back }));`], { encoding: 'utf8' });
  assert.strictEqual(done.status, 0, done.stderr);
  assert.deepStrictEqual(JSON.parse(done.stdout), { steps: [[1, true], [1, 4], [2, 32, true]], back: 'kept' });
});

// ---- The checked format ----------------------------------------------------------------------

const checkedStrengths = [[true, ['-C']], ['light', ['--checks=light']], ['default', ['--checks=default']],
  ['heavy', ['--checks=heavy']]];

for (const [checked, args] of checkedStrengths) {
  test(`checked: ${checked}: the program's text (${args}), streamed too, and read back by any decoder`, () => {
    const data = randomBytes(5000, 40);
    const made = nativeAtSecond(['-E', ...args], data);
    assert.strictEqual(made.status, 0, made.stderr);
    assert.ok(Buffer.from(encodeBytes(data, { clock: made.second, checked })).equals(made.stdout));
    const encoder = new Encoder({ clock: made.second, checked });
    const parts = [];
    for (let at = 0; at < data.length; at += 777) parts.push(encoder.write(data.subarray(at, at + 777)));
    parts.push(encoder.end());
    assert.ok(Buffer.concat(parts).equals(made.stdout), 'the stream gives the same text');
    const heard = [];
    assert.deepStrictEqual(decode(made.stdout, { onCorrection: (c) => heard.push(c) }), data);
    assert.deepStrictEqual(heard, [], 'nothing corrected in a whole text');
  });
}

test('checked: false is the plain format, true the default strength', () => {
  const data = randomBytes(300, 41);
  const plain = encode(data, { clock: 9 });
  assert.strictEqual(encode(data, { clock: 9, checked: false }), plain);
  assert.notStrictEqual(encode(data, { clock: 9, checked: true }), plain);
  assert.strictEqual(encode(data, { clock: 9, checked: true }), encode(data, { clock: 9, checked: 'default' }));
});

const damages = [
  ['a word changed', [[3, 'change']]],
  ['a word lost', [[5, 'lose']]],
  ['a word added', [[7, 'add']]],
  ['words changed in several blocks and one lost', [[3, 'change'], [60, 'change'], [150, 'change'], [250, 'change'], [300, 'lose']]],
];

for (const [name, changes] of damages) {
  test(`checked: ${name}: corrected, and each correction listed as the program lists it`, async () => {
    const data = randomBytes(4000, 42);
    const text = damaged(encode(data, { clock: 1, checked: true }), changes);
    const program = nativeRun(['-D', '-V'], text);
    assert.strictEqual(program.status, 0, program.stderr);
    const expected = programCorrections(program.stderr);
    assert.ok(expected.length > 0, program.stderr);

    const heard = [];
    const messages = [];
    assert.deepStrictEqual(decode(text, { onCorrection: (c) => heard.push(c), verbose: true,
      onMessage: (m) => messages.push(m) }), data);
    assert.deepStrictEqual(heard.map((c) => ({ ...c })), expected);
    // -V's lines, but the built-in list's statistics, which only a loaded list reports.
    assert.strictEqual(messages.join(''), program.stderr.split('\n').slice(1).join('\n'));

    const decoder = new Decoder();
    const parts = [];
    for (let at = 0; at < text.length; at += 500) parts.push(decoder.write(text.slice(at, at + 500)));
    parts.push(decoder.end());
    assert.deepStrictEqual(new Uint8Array(Buffer.concat(parts)), data);
    assert.deepStrictEqual(decoder.corrections.map((c) => ({ ...c })), expected, 'kept after end()');

    const streamed = [];
    const stream = new Blob([text]).stream().pipeThrough(new DecoderStream({ onCorrection: (c) => streamed.push(c) }));
    assert.deepStrictEqual(new Uint8Array(await new Response(stream).arrayBuffer()), data);
    assert.deepStrictEqual(streamed, heard);
  });
}

test('checked: a text past correcting fails, and what was put right before still reaches onCorrection', () => {
  const lines = encode(randomBytes(4000, 43), { clock: 1, checked: 'light' }).split('\n');
  const broken = [...lines.slice(0, 10), ...lines.slice(20)].join('\n');
  const heard = [];
  assert.throws(() => decode(broken, { keepPartial: true, onCorrection: (c) => heard.push(c) }),
    (e) => e instanceof VerbitError && e.code === 'DAMAGED' && e.message.includes('cannot be corrected') &&
      e.partial instanceof Uint8Array);
  for (const c of heard) assert.strictEqual(typeof c.line, 'number');
});

test('checked: the worker\'s decode hands its corrections to onCorrection as decode does, done or failed', async () => {
  const { VerbitWorker } = await import(path.join(packageDir, 'async.js'));
  const worker = new VerbitWorker();
  try {
    const data = randomBytes(4000, 44);
    const text = damaged(encode(data, { clock: 1, checked: true }), [[3, 'change'], [40, 'lose'], [90, 'add']]);
    const expected = [];
    decode(text, { onCorrection: (c) => expected.push(c) });
    assert.strictEqual(expected.length, 3);
    const heard = [];
    assert.deepStrictEqual(await worker.decode(text, { onCorrection: (c) => heard.push(c) }), data);
    assert.deepStrictEqual(heard, expected);
    assert.ok(heard.every(Object.isFrozen));
    assert.deepStrictEqual(await worker.decode(text), data, 'nobody listening');

    // Past correcting: what was put right still comes, before the failure.
    const lines = encode(randomBytes(4000, 43), { clock: 1, checked: 'light' }).split('\n');
    const broken = damaged([...lines.slice(0, 10), ...lines.slice(20)].join('\n'), [[3, 'change']]);
    const seenHere = [];
    assert.throws(() => decode(broken, { onCorrection: (c) => seenHere.push(c) }), (e) => e.code === 'DAMAGED');
    const seenThere = [];
    await assert.rejects(worker.decode(broken, { onCorrection: (c) => seenThere.push(c) }),
      (e) => e instanceof VerbitError && e.code === 'DAMAGED');
    assert.deepStrictEqual(seenThere, seenHere);
    assert.ok(seenThere.length > 0);

    const boom = new Error('listener failed');
    await assert.rejects(worker.decode(text, { onCorrection: () => { throw boom; } }), (e) => e === boom);
    await assert.rejects(worker.decode(text, { onCorrection: [] }),
      (e) => e instanceof TypeError && e.message === 'verbit: onCorrection must be a function, not an array');
    assert.deepStrictEqual(await worker.decode(text), data, 'the worker serves on');
  } finally {
    await worker.terminate();
  }
});

test('checked: Decoder.checked says what the decoder took the text for, told from its first 4 KiB or at its end', () => {
  const data = randomBytes(3000, 45);
  const checkedText = encode(data, { clock: 2, checked: true });
  const plainText = encode(data, { clock: 2 });
  const greeting = 'Dear Ann,\n\nhere it is:\n\n';
  const head = checkedText.slice(0, checkedText.indexOf(' ', checkedText.indexOf('verbit-2') + 10));
  // [name, text, piece size, told before the end, checked]
  const cases = [
    ['a checked text in one piece', checkedText, 1 << 20, true, true],
    ['a checked text byte by byte', checkedText, 1, true, true],
    ['a checked text below a greeting', greeting + checkedText, 100, true, true],
    ['a plain text', plainText, 1000, true, false],
    ['a short plain text', encode('hi', { clock: 2 }), 3, false, false],
    ['a checked text cut after its identity, with no line feed', head, 5, false, true],
  ];
  for (const [name, text, size, toldEarly, checked] of cases) {
    const decoder = new Decoder();
    assert.strictEqual(decoder.checked, null, `${name}: not told before any text`);
    const bytes = new TextEncoder().encode(text);
    try {
      for (let at = 0; at < bytes.length; at += size) decoder.write(bytes.subarray(at, at + size));
      assert.strictEqual(decoder.checked, toldEarly ? checked : null, `${name}: before the end`);
      decoder.end();
    } catch (e) {
      assert.ok(e instanceof VerbitError, `${name}: ${e}`);
    }
    assert.strictEqual(decoder.checked, checked, `${name}: at the end`);
  }
});

test('checked and onCorrection are checked by type and value, and the message shows the value', () => {
  const message = (shown) => `verbit: checked must be true, false, 'light', 'default' or 'heavy', not ${shown}`;
  const values = [[1, '1'], [2, '2'], ['strong', '"strong"'], ['Light', '"Light"'], ['', '""'], [{}, 'an object ([object Object])']];
  for (const [checked, shown] of values) {
    for (const call of [() => encode('x', { checked }), () => encodeBytes('x', { checked }),
      () => new Encoder({ checked }), () => new EncoderStream({ checked })]) {
      assert.throws(call, (e) => e instanceof TypeError && e.message === message(shown), message(shown));
    }
  }
  assert.throws(() => decode('x', { onCorrection: [] }),
    (e) => e instanceof TypeError && e.message === 'verbit: onCorrection must be a function, not an array');
  assert.deepStrictEqual(decode(encode('x', { checked: 'heavy' })), new TextEncoder().encode('x'));
});
