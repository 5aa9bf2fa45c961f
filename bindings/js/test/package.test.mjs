// The npm package as its users get it: the tarball npm pack made, installed with no network into a
// scratch project, holding only its files, its version the program's; every example of its
// README and the JavaScript example of verbit's README run there as printed and print what they
// say; its types check with tsc. VERBIT_JS_TARBALL names the tarball (default
// build-js/verbit-VERSION.tgz).
import { test, before, after } from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
const version = /^project\(verbit VERSION ([0-9.]+)/m.exec(fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];
const tarball = path.resolve(process.env.VERBIT_JS_TARBALL || path.join(root, `build-js/verbit-${version}.tgz`));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'verbit-js-package-'));
const installed = path.join(scratch, 'node_modules/verbit');

function run(command, args, options = {}) {
  const done = spawnSync(command, args, { cwd: scratch, encoding: 'utf8', ...options });
  assert.strictEqual(done.error, undefined, `${command}: ${done.error}`);
  return done;
}

before(() => {
  fs.writeFileSync(path.join(scratch, 'package.json'),
                   JSON.stringify({ name: 'scratch', private: true, type: 'module' }, null, 2));
  // A cache of its own, empty, and --offline: the install can only take the tarball.
  const done = run('npm', ['install', '--offline', '--no-audit', '--no-fund', '--cache', path.join(scratch, 'cache'), tarball]);
  assert.strictEqual(done.status, 0, done.stderr);
});

after(() => fs.rmSync(scratch, { recursive: true, force: true }));

test('the installed package holds its files, the program\'s version, the licence and no dependencies', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(installed, 'package.json'), 'utf8'));
  assert.strictEqual(manifest.name, 'verbit');
  assert.strictEqual(manifest.version, version);
  assert.strictEqual(manifest.type, 'module');
  assert.strictEqual(manifest.license, 'MIT');
  assert.deepStrictEqual(manifest.exports['.'],
                         { types: './index.d.ts', browser: './verbit.js', import: './verbit.js', require: './verbit.cjs',
                           default: './verbit.js' });
  assert.strictEqual(manifest.sideEffects, false);
  for (const field of ['dependencies', 'peerDependencies', 'optionalDependencies']) assert.strictEqual(manifest[field], undefined);
  assert.deepStrictEqual(fs.readdirSync(installed).sort(), [
    'LICENSE', 'README.md', 'async.d.ts', 'async.js', 'index.d.ts', 'node.d.ts', 'node.js', 'package.json',
    'verbit-bare-wasm.js', 'verbit-bare.js', 'verbit-file.js', 'verbit-glue.js', 'verbit-wasm.js', 'verbit-worker.js',
    'verbit.cjs', 'verbit.js', 'verbit.wasm']);
  // The entry that loads verbit.wasm holds no copy of it.
  assert.ok(fs.statSync(path.join(installed, 'verbit-file.js')).size + fs.statSync(path.join(installed, 'verbit-glue.js')).size <
            fs.statSync(path.join(installed, 'verbit.wasm')).size / 20);
  assert.ok(fs.readFileSync(path.join(installed, 'LICENSE'), 'utf8').startsWith('MIT License'));
  const lock = JSON.parse(fs.readFileSync(path.join(scratch, 'package-lock.json'), 'utf8'));
  assert.deepStrictEqual(Object.keys(lock.packages).sort(), ['', 'node_modules/verbit']);
});

test('every file of the tarball is plain data, mode 644: none is executable', () => {
  const listed = run('tar', ['tvzf', tarball]);
  assert.strictEqual(listed.status, 0, listed.stderr);
  const members = listed.stdout.trim().split('\n');
  assert.ok(members.some((line) => line.endsWith('package/verbit.wasm')), listed.stdout);
  for (const line of members) assert.ok(line.startsWith('-rw-r--r-- '), line);
});

test('the package reports the program\'s version', () => {
  const done = run(process.execPath, ['--input-type=module', '-e', "import { version } from 'verbit'; console.log(version);"]);
  assert.strictEqual(withoutNodeWarnings(done.stderr), '');
  assert.strictEqual(done.stdout, `${version}\n`);
});

// Each entry gives the same text: the inlined one imported, the CommonJS one required (no top-level
// await stands in its way), the one that loads verbit.wasm after init(), the Node streams.
test('every entry gives the same cover text', () => {
  const script = (code) => {
    const done = run(process.execPath, ['--input-type=module', '-e', code]);
    assert.strictEqual(done.status, 0, done.stderr);
    assert.strictEqual(withoutNodeWarnings(done.stderr), '');
    return done.stdout;
  };
  const expected = script("import { encode } from 'verbit'; process.stdout.write(encode('entries', { clock: 7 }));");
  assert.match(expected, /^[A-Z][a-z]+ .*\.\n$/);
  const cjs = run(process.execPath, ['-e', `
    const verbit = require('verbit');
    if (verbit.version !== '${version}') throw new Error('version ' + verbit.version);
    process.stdout.write(verbit.encode('entries', { clock: 7 }));`]);
  assert.strictEqual(cjs.status, 0, cjs.stderr);
  assert.strictEqual(cjs.stdout, expected, 'require()');
  assert.strictEqual(script(`
    import { encode, init, version } from 'verbit/file';
    let before;
    try { encode('entries'); } catch (e) { before = e.code + ' ' + version.length; }
    await init();
    process.stdout.write(before + '\\n' + encode('entries', { clock: 7 }));`), `NOT_READY 0\n${expected}`, 'verbit/file');
  assert.strictEqual(script(`
    import { Readable, Writable } from 'node:stream';
    import { pipeline } from 'node:stream/promises';
    import { EncoderTransform, DecoderTransform } from 'verbit/node';
    const parts = [];
    await pipeline(Readable.from([Buffer.from('ent'), Buffer.from('ries')]), new EncoderTransform({ clock: 7 }),
                   new Writable({ write(chunk, encoding, done) { parts.push(chunk); done(); } }));
    const text = Buffer.concat(parts);
    const back = [];
    await pipeline(Readable.from([text.subarray(0, 5), text.subarray(5)]), new DecoderTransform(),
                   new Writable({ write(chunk, encoding, done) { back.push(chunk); done(); } }));
    process.stdout.write(Buffer.concat(back).toString() + '\\n' + text);`), `entries\n${expected}`, 'verbit/node');
});

test('a Node stream whose text is damaged fails with the VerbitError', () => {
  const done = run(process.execPath, ['--input-type=module', '-e', `
    import { Readable, Writable } from 'node:stream';
    import { pipeline } from 'node:stream/promises';
    import { DecoderTransform } from 'verbit/node';
    try {
      await pipeline(Readable.from([Buffer.from('Cold xyzzyqq hello.')]), new DecoderTransform(),
                     new Writable({ write(chunk, encoding, done) { done(); } }));
    } catch (e) { process.stdout.write(e.code + ' ' + e.word); }`]);
  assert.strictEqual(done.status, 0, done.stderr);
  assert.strictEqual(done.stdout, 'WORD_NOT_FOUND xyzzyqq');
});

// Node 18 warns of its experimental web streams; nothing else may come on standard error.
const withoutNodeWarnings = (text) => text.replace(/^.*(ExperimentalWarning|--trace-warnings).*\n/gm, '');

// Each ```js block, and the ```text block right after it when there is one: what it prints.
function examples(markdown) {
  const found = [];
  const block = /```js\n([\s\S]*?)```\n(?:(?:\n[^`\n][^\n]*\n)*\n```text\n([\s\S]*?)```)?/g;
  for (const match of markdown.matchAll(block)) found.push({ code: match[1], output: match[2] ?? null });
  return found;
}

const readme = fs.readFileSync(path.join(here, '..', 'README.md'), 'utf8');
for (const [i, example] of examples(readme).entries()) {
  test(`bindings/js/README.md example ${i + 1} runs as printed`, () => {
    const file = path.join(scratch, `example-${i + 1}.mjs`);
    fs.writeFileSync(file, example.code);
    const done = run(process.execPath, [file]);
    assert.strictEqual(done.status, 0, done.stderr);
    assert.strictEqual(withoutNodeWarnings(done.stderr), '');
    if (example.output !== null) assert.strictEqual(done.stdout, example.output);
  });
}

test('the stream example gives back the very bytes', () => {
  assert.ok(fs.readFileSync(path.join(scratch, 'back.bin')).equals(fs.readFileSync(path.join(scratch, 'data.bin'))));
});

// The "### JavaScript" subsection of verbit's own README.
test('README.md: the JavaScript example runs as printed', () => {
  const top = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const section = /^### JavaScript\n([\s\S]*?)(?=^#{1,3} )/m.exec(top);
  assert.ok(section, 'README.md has a "### JavaScript" subsection');
  const found = examples(section[1]);
  assert.ok(found.length >= 1, 'with an example');
  assert.strictEqual(found[0].code.trimEnd().split('\n').length, 5, 'of five lines');
  const file = path.join(scratch, 'readme.mjs');
  fs.writeFileSync(file, found[0].code);
  const done = run(process.execPath, [file]);
  assert.strictEqual(done.status, 0, done.stderr);
  if (found[0].output !== null) assert.strictEqual(done.stdout, found[0].output);
});

const tsc = spawnSync('tsc', ['--version'], { encoding: 'utf8' });
test('the declarations check with tsc, as a user\'s TypeScript uses them', { skip: tsc.status !== 0 && 'no tsc' }, () => {
  fs.writeFileSync(path.join(scratch, 'use.ts'), `
import { encode, encodeBytes, decode, Dictionary, Encoder, Decoder, DecoderStream, EncoderStream, VerbitError, version, ready,
         escapeName, init } from 'verbit';
import { VerbitWorker } from 'verbit/async';
import * as fromFile from 'verbit/file';
import * as bare from 'verbit/bare';
await ready;
await init();
await fromFile.init();
const worker = new VerbitWorker({ dictionary: { bytes: 'a\\nb\\n', name: 'ab.txt' } });
const later: Promise<string> = worker.encode('x', { clock: 0, lineLength: 20 });
const laterBytes: Promise<Uint8Array> = worker.decode(new Uint8Array(0), { repairs: false, onCorrection: (c) => void [c.line, c.found, c.corrected] });
void [later, laterBytes, worker.terminate()];
const text: string = encode(new Uint8Array([1, 2, 3]), { lineLength: 40, clock: new Date(0) });
const bytes: Uint8Array = encodeBytes('x', { clock: 0, verbose: true, onMessage: (line: string) => void line });
const data: Uint8Array = decode(text, { repairs: false, keepPartial: true });
const dictionary = new Dictionary(bytes, { prose: true, name: 'p.txt', use: 'decode' });
const count: number = dictionary.wordCount + dictionary.bitsPerWord + Dictionary.builtin().wordCount;
const list: Uint8Array = dictionary.writeList('out.txt');
const encoder = new Encoder({ dictionary, checked: 'heavy' });
const told: boolean | null = new Decoder().checked;
const bareText: string = bare.encode('x', { dictionary: new bare.Dictionary('a\\nb\\n') });
const parts: Uint8Array[] = [encoder.write(data), encoder.end()];
const stream: TransformStream<Uint8Array | string | ArrayBuffer | ArrayBufferView, Uint8Array> = new EncoderStream();
const back: ReadableStream<Uint8Array> = stream.readable.pipeThrough(new DecoderStream({ dictionary: null }));
try { decode('x'); } catch (e) {
  if (e instanceof VerbitError) {
    const facts: [string, string | null, number, number, Uint8Array | null] = [e.code, e.word, e.line, e.position, e.partial];
    void facts;
  }
}
// @ts-expect-error a line length is a number
encode('x', { lineLength: '65' });
void [count, list, parts, back, version.length, escapeName('a'), told, bareText];
`);
  fs.writeFileSync(path.join(scratch, 'tsconfig.json'), JSON.stringify({
    compilerOptions: { strict: true, noEmit: true, target: 'es2022', module: 'nodenext', moduleResolution: 'nodenext',
                       lib: ['es2022', 'dom'], types: [] },
    files: ['use.ts'],
  }));
  const done = run('tsc', ['-p', 'tsconfig.json']);
  assert.strictEqual(done.status, 0, done.stdout + done.stderr);
});

test('verbit/async runs the calls in a worker: the same texts, the same failures', () => {
  const done = run(process.execPath, ['--input-type=module', '-e', `
    import { VerbitWorker } from 'verbit/async';
    import { encode, decode, VerbitError } from 'verbit';
    const worker = new VerbitWorker();
    const data = new Uint8Array(300000).map((_, i) => (i * 31) >> 2);
    const [text, bytes] = await Promise.all([worker.encode(data, { clock: 4 }), worker.encodeBytes(data, { clock: 4 })]);
    const same = text === encode(data, { clock: 4 }) && Buffer.from(bytes).equals(Buffer.from(text));
    const back = Buffer.from(await worker.decode(text)).equals(Buffer.from(data));
    const failures = [];
    for (const call of [() => worker.decode('Cold xyzzyqq hello.'), () => worker.encode('x', { lineLength: 0 }),
                        () => worker.encode('x', { clock: 'now' })]) {
      try { await call(); } catch (e) { failures.push([e instanceof VerbitError, e.code ?? e.name, e.word ?? null]); }
    }
    const prose = new VerbitWorker({ dictionary: { bytes: 'The quick brown fox jumps over the lazy dog.', prose: true } });
    const proseText = await prose.encode('hi', { clock: 0 });
    const broken = new VerbitWorker({ dictionary: { bytes: 'lonely\\n' } });
    let refused = null;
    try { await broken.encode('x'); } catch (e) { refused = e.code; }
    console.log(JSON.stringify({ same, back, failures, proseText, refused }));`]);
  assert.strictEqual(done.status, 0, done.stderr);
  const result = JSON.parse(done.stdout);
  assert.deepStrictEqual(result, {
    same: true, back: true,
    failures: [[true, 'WORD_NOT_FOUND', 'xyzzyqq'], [true, 'USAGE', null], [false, 'TypeError', null]],
    proseText: result.proseText, refused: 'DICTIONARY',
  });
  assert.match(result.proseText, /^The [a-z ,]+\.\n$/);
});

// A bundler can make a script (IIFE) and a CommonJS bundle of the package, which nothing awaits at
// the top of; a bundle of verbit/file holds no copy of the WebAssembly.
const esbuild = spawnSync('esbuild', ['--version'], { encoding: 'utf8' });
test('esbuild bundles the package as a script and as CommonJS', { skip: esbuild.status !== 0 && 'no esbuild' }, () => {
  fs.writeFileSync(path.join(scratch, 'bundled.mjs'), "import { encode } from 'verbit';\nprocess.stdout.write(encode('bundled', { clock: 3 }));\n");
  fs.writeFileSync(path.join(scratch, 'small.mjs'), "import { escapeName } from 'verbit/file';\nconsole.log(escapeName);\n");
  const expected = run(process.execPath, ['bundled.mjs']).stdout;
  for (const [format, platform, out] of [['iife', 'browser', 'bundle.iife.js'], ['cjs', 'node', 'bundle.cjs']]) {
    const made = run('esbuild', ['bundled.mjs', '--bundle', `--format=${format}`, `--platform=${platform}`, `--outfile=${out}`]);
    assert.strictEqual(made.status, 0, made.stderr);
    assert.strictEqual(run(process.execPath, [out]).stdout, expected, format);
  }
  const small = run('esbuild', ['small.mjs', '--bundle', '--format=esm', '--platform=browser', '--outfile=small.js']);
  assert.strictEqual(small.status, 0, small.stderr);
  assert.ok(fs.statSync(path.join(scratch, 'small.js')).size < 100_000);
});

// verbit/bare: the library without verbit's own word list, for callers that bring their own list:
// every use of the built-in list refused with one message, and with a list given, the texts and
// the data of the full entry; a bundle of escapeName from it carries no word list.
test('verbit/bare refuses the built-in list and gives the full entry\'s texts with a list given', { skip: esbuild.status !== 0 && 'no esbuild' }, () => {
  fs.writeFileSync(path.join(scratch, 'bare.mjs'), `
    import * as bare from 'verbit/bare';
    import * as full from 'verbit';
    import fs from 'node:fs';
    const refused = [];
    for (const call of [() => bare.encode('x'), () => bare.decode('x'), () => new bare.Dictionary(), () => bare.Dictionary.builtin(),
                        () => new bare.Encoder({ checked: true }), () => new bare.DecoderStream()]) {
      try { call(); refused.push('not refused'); } catch (e) { refused.push(e instanceof bare.VerbitError ? e.code + ': ' + e.message : String(e)); }
    }
    const list = fs.readFileSync(${JSON.stringify(path.join(root, 'data/words'))});
    const dictionary = new bare.Dictionary(list, { name: 'words' });
    const same = [false, true].map((checked) => bare.encode('bare', { dictionary, clock: 6, checked }) === full.encode('bare', { clock: 6, checked }));
    const back = new TextDecoder().decode(bare.decode(full.encode('back', { checked: true }), { dictionary }));
    console.log(JSON.stringify({ refused: [...new Set(refused)], same, back, escaped: bare.escapeName('a\\x01'), version: bare.version === full.version }));
  `);
  const done = run(process.execPath, ['bare.mjs']);
  assert.strictEqual(done.status, 0, done.stderr);
  assert.deepStrictEqual(JSON.parse(done.stdout), {
    refused: ['USAGE: verbit: this entry has no built-in word list: give a Dictionary made from a word list or a text.'],
    same: [true, true], back: 'back', escaped: 'a\\x01', version: true,
  });
  const size = (file) => fs.statSync(path.join(installed, file)).size;
  assert.ok(size('verbit-bare-wasm.js') * 4 < size('verbit-wasm.js'), 'the module without the list is a fraction of the size');
  fs.writeFileSync(path.join(scratch, 'bare-small.mjs'), "import { escapeName } from 'verbit/bare';\nconsole.log(escapeName('a\\x01'));\n");
  const bundled = run('esbuild', ['bare-small.mjs', '--bundle', '--format=esm', '--platform=node', '--outfile=bare-small.js']);
  assert.strictEqual(bundled.status, 0, bundled.stderr);
  assert.ok(fs.statSync(path.join(scratch, 'bare-small.js')).size < 600_000);
  assert.strictEqual(run(process.execPath, ['bare-small.js']).stdout, 'a\\x01\n');
});
