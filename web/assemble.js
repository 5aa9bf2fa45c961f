// Puts the page together as one file: the style, the page script, and the worker (the npm package
// verbit, its WebAssembly with verbit's own word list inlined, and the page's run glue, as one
// script) all inside index.html, under a policy that lets run only that script and that style, by
// their hashes.
// Usage: node assemble.js PACKAGE-FOLDER OUT.html
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [packageDir, outPath] = process.argv.slice(2);
const here = __dirname;
const read = (name) => fs.readFileSync(path.join(here, name), 'utf8');
const fail = (message) => {
  console.error(`assemble: ${message}`);
  process.exit(1);
};

// The worker is a classic script: a page opened from a file (its origin opaque) cannot start a
// module worker. The package, an ES module that waits for its WebAssembly at the top, goes into it
// as the body of an async function, its exports the function's result, that the worker awaits;
// fingerprint.js and run.mjs follow, run.mjs's exports plain declarations.
const kImport = "import createVerbitWasm, { wasmBase64 } from './verbit-wasm.js';\n";
const kDeclaration = /^export ((?:async )?function|class|const|let) (\w+)/gm;
function withoutExports(text, name) {
  const names = [...text.matchAll(kDeclaration)].map((m) => m[2]);
  const plain = text.replace(kDeclaration, '$1 $2');
  if (/^\s*(export|import)\b/m.test(plain)) fail(`${name} has an import or export that the worker cannot take`);
  return { names, plain };
}
let glue = fs.readFileSync(path.join(packageDir, 'verbit-wasm.js'), 'utf8');
if (!glue.includes('\nexport default createVerbitWasm;\n')) fail('the WebAssembly module does not end as expected');
glue = withoutExports(glue.replace('\nexport default createVerbitWasm;\n', '\n'), 'verbit-wasm.js').plain;
const api = fs.readFileSync(path.join(packageDir, 'verbit.js'), 'utf8');
if (!api.includes(kImport)) fail('the package does not import its WebAssembly as expected');
const packageApi = withoutExports(api.replace(kImport, ''), 'verbit.js');
const worker = [
  'const verbitReady = (async () => {',
  glue,
  packageApi.plain,
  `return { ${packageApi.names.join(', ')} };`,
  '})();',
  read('fingerprint.js'),
  withoutExports(read('run.mjs'), 'run.mjs').plain,
  read('worker.js'),
].join('\n');
// A name declared twice, or any other fault that stops the script, would stop the worker before
// it starts.
try {
  new vm.Script(worker, { filename: 'worker.js' });
} catch (e) {
  fail(`the worker's script does not compile: ${e.message}`);
}

// The version the command line's --version gives, from the project's own build file.
const version = /^project\(verbit VERSION ([0-9.]+)/m.exec(fs.readFileSync(path.join(here, '..', 'CMakeLists.txt'), 'utf8'));
if (version === null) fail('no version in CMakeLists.txt');
const parts = { '@STYLE@': read('page.css'), '@WORKER@': worker, '@PAGE@': read('page.js') };
for (const [marker, text] of Object.entries(parts)) {
  // Inside a script or style element these would end it early or change how it is read.
  if (/<\/(script|style)|<!--/i.test(text)) fail(`the text for ${marker} cannot be inlined as it is`);
}
// The worker's text is not run as a script of the page: the page hands it to a worker from a blob.
// Its WebAssembly is compiled under 'wasm-unsafe-eval', which allows no eval of script text.
const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
parts['@POLICY@'] = [
  "default-src 'none'", `script-src ${hash(parts['@PAGE@'])} 'wasm-unsafe-eval'`, 'worker-src blob:',
  `style-src ${hash(parts['@STYLE@'])}`, "form-action 'none'", "base-uri 'none'",
].join('; ');
let page = read('index.html').replace('@VERSION@', version[1]);
for (const [marker, text] of Object.entries(parts)) page = page.replace(marker, () => text);
fs.writeFileSync(outPath, page);
