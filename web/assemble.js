// Puts the page together as one file: the style, the page script, and the worker (the module with
// its WebAssembly and verbit's own word list inlined, and the run glue) all inside index.html,
// under a policy that lets run only that script and that style, by their hashes.
// Usage: node assemble.js MODULE.js OUT.html
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [modulePath, outPath] = process.argv.slice(2);
const here = __dirname;
const read = (name) => fs.readFileSync(path.join(here, name), 'utf8');

const worker = [
  fs.readFileSync(modulePath, 'utf8'),
  read('run.js'),
  read('worker.js'),
].join('\n');

// The version the command line's --version gives, from the project's own build file.
const version = /^project\(verbit VERSION ([0-9.]+)/m.exec(fs.readFileSync(path.join(here, '..', 'CMakeLists.txt'), 'utf8'));
if (version === null) {
  console.error('assemble: no version in CMakeLists.txt');
  process.exit(1);
}
const parts = { '@STYLE@': read('page.css'), '@WORKER@': worker, '@PAGE@': read('page.js') };
for (const [marker, text] of Object.entries(parts)) {
  // Inside a script or style element these would end it early or change how it is read.
  if (/<\/(script|style)|<!--/i.test(text)) {
    console.error(`assemble: the text for ${marker} cannot be inlined as it is`);
    process.exit(1);
  }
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
