// Makes the package's verbit-wasm.js: emscripten's factory as an ES module, with the WebAssembly
// module inlined as base64 beside it, so that the package is plain files that need no fetching.
// Usage: node inline-wasm.mjs GLUE.js MODULE.wasm OUT.js
import fs from 'node:fs';

const [gluePath, wasmPath, outPath] = process.argv.slice(2);
let glue = fs.readFileSync(gluePath, 'utf8');
// The factory's own ways of exporting itself (CommonJS, AMD) have no place in an ES module: a
// bundler could take them for this file's exports.
const tail = /\n\s*if \(typeof exports === 'object' && typeof module === 'object'\)[\s\S]*$/;
if (!tail.test(glue)) {
  console.error('inline-wasm: the factory does not end as expected');
  process.exit(1);
}
glue = glue.replace(tail, '\n');
const wasm = fs.readFileSync(wasmPath).toString('base64');
fs.writeFileSync(outPath, [
  '// verbit-wasm.js: the verbit library compiled to WebAssembly with emscripten, made by the package build.',
  glue,
  `export const wasmBase64 = '${wasm}';`,
  'export default createVerbitWasm;',
  '',
].join('\n'));
