// Makes the package's other entries from verbit.js and emscripten's factory, beside the inlined
// one (verbit.js with verbit-wasm.js): verbit-file.js, the same interface with the WebAssembly
// module loaded from verbit.wasm by init() (no base64 in a bundle), with its factory in
// verbit-glue.js; verbit.cjs, the interface as CommonJS for require(), which reads verbit.wasm
// beside it at once; and verbit-bare.js, the interface on the module built without verbit's own
// word list (verbit-bare-wasm.js, which the build makes). Usage: node entries.mjs GLUE.js verbit.js
// OUT-FOLDER
import fs from 'node:fs';
import path from 'node:path';

const [gluePath, apiPath, outDir] = process.argv.slice(2);
const fail = (message) => {
  console.error(`entries: ${message}`);
  process.exit(1);
};
let glue = fs.readFileSync(gluePath, 'utf8');
// The factory's own ways of exporting itself (CommonJS, AMD) are replaced by each entry's own.
const tail = /\n\s*if \(typeof exports === 'object' && typeof module === 'object'\)[\s\S]*$/;
if (!tail.test(glue)) fail('the factory does not end as expected');
glue = glue.replace(tail, '\n');
const api = fs.readFileSync(apiPath, 'utf8');
const kImport = "import createVerbitWasm, { wasmBase64 } from './verbit-wasm.js';\n";
if (!api.includes(kImport)) fail('verbit.js does not import its WebAssembly as expected');

// The entry that loads the file: wasmBase64 is then the file's URL, which init() loads.
fs.writeFileSync(path.join(outDir, 'verbit-glue.js'), [
  '// verbit-glue.js: the factory of verbit\'s WebAssembly module, made by emscripten, for verbit-file.js.',
  glue, 'export default createVerbitWasm;', ''].join('\n'));
fs.writeFileSync(path.join(outDir, 'verbit-file.js'), api.replace(kImport, [
  "import createVerbitWasm from './verbit-glue.js';",
  "const wasmBase64 = new URL('./verbit.wasm', import.meta.url);", ''].join('\n')));

fs.writeFileSync(path.join(outDir, 'verbit-bare.js'), api.replace(kImport,
  "import createVerbitWasm, { wasmBase64 } from './verbit-bare-wasm.js';\n"));

// CommonJS: the declarations without their export, and every export a getter (version is set
// when the module is ready).
const kDeclaration = /^export ((?:async )?function|class|const|let) (\w+)/gm;
const names = [...api.matchAll(kDeclaration)].map((m) => m[2]);
const body = api.replace(kImport, '').replace(kDeclaration, '$1 $2');
if (/^\s*(export|import)\b/m.test(body)) fail('verbit.js has an import or export that CommonJS cannot take');
fs.writeFileSync(path.join(outDir, 'verbit.cjs'), [
  '// verbit.cjs: verbit\'s interface for require(), made from verbit.js by the package build.',
  "'use strict';",
  glue,
  "const wasmBase64 = new Uint8Array(require('node:fs').readFileSync(require('node:path').join(__dirname, 'verbit.wasm')));",
  body,
  'Object.defineProperties(module.exports, {',
  ...names.map((name) => `  ${name}: { enumerable: true, get: () => ${name} },`),
  '});',
  ''].join('\n'));
