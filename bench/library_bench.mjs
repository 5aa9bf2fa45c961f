// library_bench.mjs: the npm package's side of bench/library. Times verbit's own word list through
// the package under node, in the process, and prints the seconds of each run as a JSON list.
//
//   node library_bench.mjs PACKAGE file-encode|file-decode INPUT OUTPUT RUNS    EncoderStream/DecoderStream
//   node library_bench.mjs PACKAGE whole-encode|whole-decode INPUT OUTPUT RUNS  file read whole, one call
//   node library_bench.mjs PACKAGE call-encode|call-decode INPUT CALLS RUNS     encode()/decode() on INPUT
//
// PACKAGE is the installed package's folder. The streams go from a file read stream to a file
// write stream through node's web-stream adapters, as a node program would pipe them.
import fs from 'node:fs';
import path from 'node:path';
import { Readable, Writable } from 'node:stream';
import { pathToFileURL } from 'node:url';

const [packageDir, mode, input, third, runsText] = process.argv.slice(2);
if (!runsText) {
  console.error('usage: node library_bench.mjs PACKAGE MODE INPUT OUTPUT|CALLS RUNS');
  process.exit(2);
}

function entryOf(dir) {
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
  let entry = manifest.exports ?? manifest.module ?? manifest.main ?? 'index.js';
  if (typeof entry === 'object' && entry !== null && '.' in entry) entry = entry['.'];
  while (typeof entry === 'object' && entry !== null) entry = entry.node ?? entry.import ?? entry.default;
  return path.join(dir, entry);
}

const verbit = await import(pathToFileURL(entryOf(packageDir)).href);
if (verbit.ready) await verbit.ready;
const encoding = mode.endsWith('encode');
const runs = Number(runsText);
const times = [];
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

async function fileRun() {
  const source = Readable.toWeb(fs.createReadStream(input, { highWaterMark: 1 << 18 }));
  const sink = Writable.toWeb(fs.createWriteStream(third));
  const transform = encoding ? new verbit.EncoderStream() : new verbit.DecoderStream();
  await source.pipeThrough(transform).pipeTo(sink);
}

function wholeRun() {
  const data = new Uint8Array(fs.readFileSync(input));
  const result = encoding ? verbit.encode(data) : verbit.decode(new TextDecoder().decode(data));
  fs.writeFileSync(third, result);
}

if (mode.startsWith('file-') || mode.startsWith('whole-')) {
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    if (mode.startsWith('file-')) await fileRun();
    else wholeRun();
    times.push(seconds(start));
  }
} else {
  const calls = Number(third);
  const bytes = new Uint8Array(fs.readFileSync(input));
  const data = encoding ? bytes : new TextDecoder().decode(bytes);
  const call = encoding ? verbit.encode : verbit.decode;
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    for (let j = 0; j < calls; j++) call(data);
    times.push(seconds(start) / calls);
  }
}
console.log(JSON.stringify(times));
