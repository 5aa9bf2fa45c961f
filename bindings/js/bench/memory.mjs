// memory.mjs: the Node process's resident memory around one big encodeBytes and decode, and after
// their results are dropped and the garbage collected: a server must come back to its size.
// Usage: node --expose-gc bindings/js/bench/memory.mjs [PACKAGE-FOLDER] [MIB]
// (default build-js/package, 64 MiB of data).
import path from 'node:path';

const packageDir = path.resolve(process.argv[2] || 'build-js/package');
const mebibytes = Number(process.argv[3] || 64);
if (typeof globalThis.gc !== 'function') {
  console.error('memory.mjs: run it with node --expose-gc');
  process.exit(1);
}
const resident = () => `${Math.round(process.memoryUsage().rss / 1e6)} MB`;
const settle = async () => {
  for (let i = 0; i < 3; i++) {
    globalThis.gc();
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
};

const verbit = await import(path.join(packageDir, 'verbit.js'));
const rows = [['imported', resident()]];
let data = new Uint8Array(mebibytes << 20).map((_, i) => (i * 7919) >> 5);
rows.push([`${mebibytes} MiB of data made`, resident()]);
const started = process.hrtime.bigint();
let text = verbit.encodeBytes(data, { clock: 1 });
rows.push([`encodeBytes (${text.length} bytes of text)`, resident()]);
let back = verbit.decode(text);
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
rows.push(['decode', resident()]);
if (!Buffer.from(back).equals(Buffer.from(data))) throw new Error('memory.mjs: the data did not come back');
text = back = data = null;
await settle();
rows.push(['results dropped, garbage collected', resident()]);
for (const [what, size] of rows) console.log(`${what.padEnd(48)} ${size}`);
console.log(`encode and decode: ${seconds.toFixed(2)} s`);
