// The page in Debian's chromium, headless, driven as a user would drive it: typed text, dropped
// and picked files, downloads, Copy through the clipboard, failed runs, big files, a phone
// screen, the keyboard alone, both colour schemes, and the page's security policy; and the npm
// package the page is built on, imported by a web app's page as an ES module. Every test
// fails on an error of the page or a console error. Screenshots land in build-web/screenshots/.
// VERBIT_CHROMIUM names the browser.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const vm = require('vm');
const puppeteer = require('puppeteer-core');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const root = path.resolve(__dirname, '../..');
const site = path.join(root, 'build-web/site');
const pageUrl = `file://${path.join(site, 'index.html')}`;
const screenshots = path.join(root, 'build-web/screenshots');
const native = path.resolve(process.env.VERBIT_NATIVE || path.join(root, 'build/verbit'));
const words = path.join(root, 'data/words');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'verbit-browser-'));
fs.mkdirSync(screenshots, { recursive: true });

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
const desktop = { width: 1280, height: 800 };
const kShowAtMost = 256 << 10;
const kCopyAtMost = 16 << 20;

const kPlainHost = 'plain-http.test';
let browser;

before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.VERBIT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
      // A name for this machine that is not "localhost": a page from it over http is not a
      // secure context, and has no Web Crypto.
      `--host-resolver-rules=MAP ${kPlainHost} 127.0.0.1`,
      // The browser's sandbox cannot start as root; a test run as root goes without it.
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

function randomBytes(size, seed) {
  const bytes = Buffer.alloc(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const allRequests = [];

// A fresh tab with its own download folder and the clipboard allowed; every request it makes is
// kept for the last test, and every page error and console error is kept for closePage.
async function openPage(name, { url = pageUrl, viewport = { width: 900, height: 1000 }, scheme = 'light' } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  const downloads = fs.mkdtempSync(path.join(work, `${name}-`));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await session.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(`page error: ${error}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') errors.push(`console ${message.type()}: ${message.text()}`);
  });
  await page.goto(url);
  return { page, downloads, requests, errors };
}

async function closePage({ page, requests, errors }, expectedErrors = null) {
  allRequests.push(...requests);
  await page.close();
  if (expectedErrors) {
    assert.ok(errors.every((e) => expectedErrors.test(e)), `unexpected errors: ${errors.join('\n')}`);
  } else {
    assert.deepStrictEqual(errors, [], 'no page error and no console error');
  }
}

async function screenshot(page, name, fullPage = true) {
  await page.screenshot({ path: path.join(screenshots, `${name}.png`), fullPage });
}

async function choose(page, selector) {
  await page.click(selector);
}

// Starts a run with the button and waits for its outcome.
async function run(page, button = '#run', timeout = 180000) {
  await page.click(button);
  await page.waitForFunction(() => {
    const status = document.getElementById('outcome').dataset.status;
    return status !== undefined && status !== 'running' && document.getElementById('run').ariaDisabled !== 'true';
  }, { timeout });
  return page.$eval('#outcome', (e) => ({
    status: e.dataset.status, title: document.getElementById('outcome-title').textContent, failed: e.classList.contains('failed'),
  }));
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const visible = (page, selector) => page.$eval(selector, (e) => e.checkVisibility());

async function download(page, folder, timeout = 180000) {
  const name = await page.$eval('#download', (a) => a.download);
  await page.click('#download');
  const file = path.join(folder, name);
  const started = Date.now();
  while (!fs.existsSync(file) || fs.readdirSync(folder).some((f) => f.endsWith('.crdownload'))) {
    if (Date.now() - started > timeout) throw new Error(`no download of ${name}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const bytes = fs.readFileSync(file);
  fs.rmSync(file);
  return { name, bytes };
}

async function setText(page, value) {
  await page.$eval('#text', (area, v) => { area.value = v; }, value);
}

// A drop of a file of these bytes on the input area, as a file manager would make it.
async function dropFile(page, name, bytes) {
  await page.evaluate((fileName, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(data)], fileName));
    const zone = document.getElementById('input-zone');
    zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, [...bytes]);
}

async function pickFile(page, selector, file) {
  await (await page.$(selector)).uploadFile(file);
}

function nativeRun(args, input) {
  return spawnSync(native, args, { input, maxBuffer: 1 << 30 });
}

// The native binary on files of the names the page gives them, for messages that name them. A
// failed run leaves no named output file; what it wrote before the failure, which the page keeps
// as partial output, is what the run gives on standard output.
function nativeOnFiles(args, inputName, input, outputName) {
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  fs.writeFileSync(path.join(dir, inputName), input);
  const result = spawnSync(native, [...args, inputName, outputName], { cwd: dir });
  const named = path.join(dir, outputName);
  const output = fs.existsSync(named) ? fs.readFileSync(named)
                                      : spawnSync(native, [...args, inputName, '-'], { cwd: dir }).stdout;
  return { status: result.status, stderr: result.stderr, output };
}

// The page's command line as a shell would split it (the page quotes with '...' only).
function splitCommand(line) {
  return [...line.matchAll(/'((?:[^']|'\\'')*)'|(\S+)/g)].map((m) => (m[1] !== undefined ? m[1].replace(/'\\''/g, "'") : m[2]));
}

// What the clipboard holds, as its SHA-256 and length in bytes.
async function clipboard(page) {
  return page.evaluate(async () => {
    const bytes = new TextEncoder().encode(await navigator.clipboard.readText());
    const digest = await crypto.subtle.digest('SHA-256', bytes);
    return { length: bytes.length, sha256: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') };
  });
}

// Every element that sticks out of the viewport sideways, but for those inside a box that scrolls.
async function overflowing(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const found = [];
    if (document.documentElement.scrollWidth > width) found.push(`page ${document.documentElement.scrollWidth} px wide`);
    for (const element of document.querySelectorAll('body *')) {
      if (element.getClientRects().length === 0) continue;
      const box = element.getBoundingClientRect();
      if (box.right <= width + 0.5 && box.left >= -0.5) continue;
      let clipped = false;
      for (let up = element.parentElement; up && up !== document.body; up = up.parentElement) {
        if (getComputedStyle(up).overflowX !== 'visible' && up.getBoundingClientRect().right <= width + 0.5) clipped = true;
      }
      if (!clipped) found.push(`${element.tagName.toLowerCase()}#${element.id} ${Math.round(box.left)}..${Math.round(box.right)}`);
    }
    return found;
  });
}

// Every visible text, and the text of every field, under 4.5:1 against what is behind it.
async function lowContrast(page) {
  return page.evaluate(() => {
    const parse = (colour) => {
      const m = /rgba?\(([^)]+)\)/.exec(colour);
      if (!m) throw new Error(`colour ${colour}`);
      const p = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
      return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
    };
    const over = (top, below) => [0, 1, 2].map((i) => top[i] * top[3] + below[i] * (1 - top[3])).concat(1);
    const luminance = (c) => {
      const f = (v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]);
    };
    const behind = (element) => {
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const c = parse(getComputedStyle(e).backgroundColor);
        if (c[3] > 0) layers.push(c);
        if (c[3] >= 1) break;
      }
      return layers.reverse().reduce((below, layer) => over(layer, below), [255, 255, 255, 1]);
    };
    const found = [];
    for (const element of document.querySelectorAll('body *')) {
      if (element.getClientRects().length === 0 || element.closest(':disabled')) continue;
      const own = [...element.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
      const field = element.matches('textarea, input[type="number"]') && element.value !== '';
      if (!own && !field) continue;
      const bg = behind(element);
      const fg = over(parse(getComputedStyle(element).color), bg);
      const [a, b] = [luminance(fg), luminance(bg)].sort((x, y) => y - x);
      const ratio = (a + 0.05) / (b + 0.05);
      if (ratio < 4.5) found.push(`${element.tagName.toLowerCase()}#${element.id} "${element.textContent.trim().slice(0, 30)}" ${ratio.toFixed(2)}:1`);
    }
    return found;
  });
}

// Whether the element is wholly inside the viewport.
async function inView(page, selector) {
  return page.$eval(selector, (e) => {
    const box = e.getBoundingClientRect();
    return e.getClientRects().length > 0 && box.top >= 0 && box.bottom <= window.innerHeight && box.left >= 0 &&
      box.right <= window.innerWidth;
  });
}

// What axe-core finds wrong with the page as it stands, as "rule: element" lines. It is run
// through the debugging protocol, which the page's policy does not stop.
async function accessibility(page) {
  if (!await page.evaluate(() => typeof window.axe === 'object')) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const found = await window.axe.run(document, { resultTypes: ['violations'] });
    return found.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
  });
}

// Whether the characters of the text node of the element that holds `part` are laid out left to
// right, as they are read: a name with a right-to-left override, not isolated, turns them around.
async function readsInOrder(page, selector, part) {
  return page.$eval(selector, (element, wanted) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(wanted);
      if (at < 0) continue;
      const lefts = [];
      for (let i = at; i < at + wanted.length; i++) {
        if (node.data[i] === ' ') continue;
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        lefts.push(range.getBoundingClientRect().left);
      }
      return lefts.every((left, i) => i === 0 || left > lefts[i - 1]);
    }
    throw new Error(`no text ${wanted} in ${element.id}`);
  }, part);
}

const fingerprintOf = (bytes) => sha256(bytes).slice(0, 16).match(/..../g).join(' ');

test('a typed text encodes, and its cover text decodes back to it', async () => {
  const opened = await openPage('typed');
  const { page } = opened;
  const typed = 'Meet me at the old mill at noon. Bring the map — and the ünïcödé key.\n';
  await setText(page, typed);
  let outcome = await run(page);
  assert.deepStrictEqual(outcome, { status: '0', title: 'Done: your data is now a text of words.', failed: false });
  const cover = await text(page, '#output-text');
  assert.match(cover, /^[A-Z]\w* /);
  // New texts are checked ones, unless the box under Options is unticked.
  assert.strictEqual(await text(page, '#command'), `verbit -E -C input.txt cover.txt`);
  assert.strictEqual(await page.$eval('#download', (a) => a.download), 'cover.txt');
  assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(Buffer.from(typed)));
  assert.ok((await text(page, '#full-fingerprint')).endsWith(sha256(Buffer.from(typed))));
  assert.match(await text(page, '#fingerprint-note'), /receiver/);
  assert.strictEqual(await page.$('#decode-instead'), null, 'ordinary words are not taken for a cover text');
  await screenshot(page, 'typed-encode');
  // Switching to decode offers the cover text as the new input.
  await choose(page, 'input[name="mode"][value="decode"]');
  assert.strictEqual(await page.$eval('#text', (e) => e.value), cover);
  outcome = await run(page);
  assert.deepStrictEqual(outcome, { status: '0', title: 'Done: checked', failed: false });
  assert.strictEqual(await text(page, '#output-text'), typed);
  // Decoded data with no name of its own is named by what it is.
  assert.strictEqual(await text(page, '#command'), `verbit -D cover.txt decoded.txt`);
  assert.strictEqual(await page.$eval('#download', (a) => a.download), 'decoded.txt');
  // The same fingerprint on the receiving side, with the sentence on comparing it.
  assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(Buffer.from(typed)));
  assert.match(await text(page, '#fingerprint-note'), /^Compare it with the fingerprint the sender’s page showed/);
  await screenshot(page, 'typed-decode');
  await closePage(opened);
});

test('a checked text by default: its strength, the versions that read it, "Done: checked" and each word corrected', async () => {
  // Damage as the package's tests make it, and the program's -V corrections as the page's rows.
  const { damaged: damagedCover, programCorrections } = await import(path.join(root, 'bindings/js/test/checked-damage.mjs'));
  const rowsOf = (stderr) => programCorrections(stderr).map(({ line, found, corrected }) =>
    [String(line), found || 'a word missing', corrected || 'dropped: one word too many']);
  const opened = await openPage('checked');
  const { page, downloads } = opened;
  assert.strictEqual(await page.$eval('#checked', (e) => e.checked), true);
  assert.strictEqual(await text(page, '#checked-note'), 'Checked texts are read by verbit 1.2.0 and later; ' +
                     'verbit 1.0.0 and 1.1.0 stop with “Word "verbit-2" not found”.');
  const data = randomBytes(3000, 41);
  for (const [strength, flag] of [['light', '--checks=light'], ['heavy', '--checks=heavy'], ['default', '-C']]) {
    await page.select('#strength', strength);
    await dropFile(page, 'data.bin', data);
    assert.strictEqual((await run(page)).status, '0');
    assert.deepStrictEqual(splitCommand(await text(page, '#command')), ['verbit', '-E', flag, 'data.bin', 'data.bin.txt']);
  }
  assert.match(await text(page, '#outcome-advice'), /It is a checked text, .* verbit 1\.0\.0 and 1\.1\.0 cannot read it/);
  await screenshot(page, 'checked-encode');
  const cover = (await download(page, downloads)).bytes.toString();

  await choose(page, 'input[name="mode"][value="decode"]');
  const cases = [
    ['a whole text', [], 'Done: checked'],
    ['a word changed', [[3, 'change']], 'Done: checked, 1 word corrected'],
    // One in the header and one in each of two blocks: a block mends one run of lost or added words.
    ['words changed, lost and added', [[3, 'change'], [60, 'lose'], [120, 'add']], 'Done: checked, 3 words corrected'],
  ];
  for (const [name, changes, title] of cases) {
    const broken = damagedCover(cover, changes);
    const program = nativeOnFiles(['-D', '-V'], 'cover.txt', broken, 'decoded.bin');
    assert.strictEqual(program.status, 0, program.stderr.toString());
    await setText(page, broken);
    assert.deepStrictEqual(await run(page), { status: '0', title, failed: false }, name);
    assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(data), name);
    const rows = await page.$$eval('#corrections-body tr', (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    assert.deepStrictEqual(rows, rowsOf(program.stderr.toString()), name);
    assert.strictEqual(rows.length, changes.length, name);
    assert.strictEqual(await visible(page, '#corrections'), changes.length > 0, `${name}: the list in view in the details`);
    if (changes.length > 1) {
      assert.match(await text(page, '#outcome-advice'), /^It was|3 words had been changed, lost or added on the way/);
      assert.deepStrictEqual(await accessibility(page), []);
      await screenshot(page, 'checked-corrected');
    }
  }

  // Past mending, and with another dictionary: plain words, and the program's message below.
  const lines = cover.split('\n');
  const cut = [...lines.slice(0, 10), ...lines.slice(30)].join('\n');
  const cutRun = nativeOnFiles(['-D'], 'cover.txt', cut, 'decoded.bin');
  assert.match(cutRun.stderr.toString(), /cannot be corrected/);
  await setText(page, cut);
  assert.deepStrictEqual(await run(page),
                         { status: '2', title: 'The text was changed or cut off beyond what its checks can mend.', failed: true });
  assert.strictEqual(await text(page, '#program-message'), cutRun.stderr.toString().trimEnd());
  assert.match(await text(page, '#outcome-advice'), /the messages below say where, by line/);
  const otherList = path.join(work, 'all-but-one.words');
  fs.writeFileSync(otherList, fs.readFileSync(words, 'utf8').trimEnd().split('\n').slice(0, -1).join('\n') + '\n');
  await choose(page, 'input[name="dictionary"][value="list"]');
  await pickFile(page, '#dictionary-file', otherList);
  await setText(page, cover);
  assert.deepStrictEqual(await run(page), { status: '2', title: 'The text was made with another dictionary.', failed: true });
  assert.match(await text(page, '#outcome-advice'), /made with dictionary 287c85a4, and the one chosen here is [0-9a-f]{8} /);

  // A list too small for the checked format, where the program refuses one: a plain text is one
  // button away. Unticked, the page makes plain texts, which it decodes as before.
  const tiny = path.join(work, 'tiny.words');
  fs.writeFileSync(tiny, fs.readFileSync(words, 'utf8').split('\n').filter((w, i) => w && i % 500 === 0).join('\n') + '\n');
  const refused = /^The checked format needs /m.test(nativeRun(['-E', '-C', '-F', tiny], 'x').stderr.toString());
  await choose(page, 'input[name="mode"][value="encode"]');
  await page.click('#file-clear');  // the decoded data, offered as the input
  await pickFile(page, '#dictionary-file', tiny);
  await setText(page, 'small list\n');
  if (refused) {
    assert.deepStrictEqual(await run(page), { status: '2', title: 'This dictionary is too small for a checked text.', failed: true });
    await run(page, '#encode-plain');
  } else {
    await run(page);
  }
  assert.strictEqual(await page.$eval('#checked', (e) => e.checked), !refused);
  if (refused) {
    assert.strictEqual(await visible(page, '#strength'), false, 'no strength for a plain text');
    assert.deepStrictEqual(splitCommand(await text(page, '#command')), ['verbit', '-E', '-F', 'tiny.words', 'input.txt', 'cover.txt']);
    await choose(page, 'input[name="mode"][value="decode"]');
    assert.deepStrictEqual(await run(page), { status: '0', title: 'Done: the words gave back the data.', failed: false });
    assert.strictEqual(await visible(page, '#corrections-box'), false);
  }
  await closePage(opened);
});

test('the command line shown gives the page\'s bytes with the native program', async () => {
  const opened = await openPage('command');
  const { page, downloads } = opened;
  const data = randomBytes(3000, 21);
  await dropFile(page, 'data.bin', data);
  assert.strictEqual((await run(page)).status, '0');
  const cover = (await download(page, downloads)).bytes;
  const args = splitCommand(await text(page, '#command'));
  assert.strictEqual(args[0], 'verbit');
  const dir = fs.mkdtempSync(path.join(work, 'command-'));
  fs.writeFileSync(path.join(dir, 'data.bin'), data);
  // The native program at the clock second of the page's run, which its decoy tells (the decoy's
  // length moves the line breaks): the list's word number of the decoy is that second.
  const decoy = cover.subarray(0, cover.indexOf(0x20)).toString();
  const second = fs.readFileSync(words, 'utf8').split('\n').findIndex((w) => w && w[0].toUpperCase() + w.slice(1) === decoy);
  assert.ok(second >= 0, decoy);
  const moment = new Date(second * 1000).toISOString().replace('T', ' ').slice(0, 19);
  const made = spawnSync('faketime', ['-f', moment, native, ...args.slice(1)], { cwd: dir, env: { ...process.env, TZ: 'UTC' } });
  assert.strictEqual(made.status, 0, made.stderr.toString());
  assert.ok(fs.readFileSync(path.join(dir, args[args.length - 1])).equals(cover), 'the same bytes');
  // The page names the version that the native program gives.
  const version = spawnSync(native, ['--version']).stdout.toString().trim();
  assert.match(version, /^verbit \d+\.\d+\.\d+$/);
  assert.ok((await text(page, 'footer')).includes(`${version} runs entirely in this page`));
  await closePage(opened);
});

test('a dropped file of all 256 byte values comes back byte for byte, under its own name', async () => {
  const opened = await openPage('bytes');
  const { page, downloads } = opened;
  const bytes = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
  await dropFile(page, 'photo.jpg', bytes);
  assert.strictEqual(await text(page, '#file-name'), 'photo.jpg');
  assert.strictEqual((await run(page)).failed, false);
  assert.strictEqual(await text(page, '#command'), `verbit -E -C photo.jpg photo.jpg.txt`);
  const cover = await download(page, downloads);
  assert.strictEqual(cover.name, 'photo.jpg.txt');
  assert.strictEqual(nativeRun(['-D', '-F', words], cover.bytes).stdout.compare(bytes), 0, 'the native binary decodes it');
  // Decoding its file gives the first name back, with no "1-" where no name clashes.
  await choose(page, 'input[name="mode"][value="decode"]');
  await dropFile(page, 'photo.jpg.txt', cover.bytes);
  assert.strictEqual((await run(page)).failed, false);
  assert.match(await text(page, '#output-note'), /not UTF-8/);
  const back = await download(page, downloads);
  assert.deepStrictEqual([back.name, back.bytes.equals(bytes)], ['photo.jpg', true]);
  // A binary result is offered to the other mode as a file, and a file chosen there is dropped.
  await choose(page, 'input[name="mode"][value="encode"]');
  assert.deepStrictEqual([await text(page, '#file-name'), await text(page, '#file-origin')], ['photo.jpg', 'the last result,']);
  await choose(page, 'input[name="mode"][value="decode"]');
  assert.strictEqual(await visible(page, '#file-chosen'), false, 'a file chosen to encode does not stay for decoding');
  await screenshot(page, 'dropped-bytes');
  await closePage(opened);
});

test('a cover text made by the native binary decodes in the page', async () => {
  const opened = await openPage('native');
  const { page, downloads } = opened;
  const data = randomBytes(5000, 3);
  const made = nativeRun(['-E', '-F', words], data);
  assert.strictEqual(made.status, 0);
  const file = path.join(work, 'native-cover.txt');
  fs.writeFileSync(file, made.stdout);
  await choose(page, 'input[name="mode"][value="decode"]');
  await pickFile(page, '#file', file);
  assert.strictEqual((await run(page)).failed, false);
  const back = await download(page, downloads);
  assert.deepStrictEqual([back.name, back.bytes.equals(data)], ['native-cover', true]);
  await screenshot(page, 'native-cover');
  await closePage(opened);
});

test('a prose dictionary (-T) gives the native binary\'s words, and -W saves them as a list', async () => {
  const opened = await openPage('prose');
  const { page, downloads } = opened;
  const prose = path.join(root, 'README.md');
  await choose(page, 'input[name="dictionary"][value="prose"]');
  await pickFile(page, '#dictionary-file', prose);
  await page.click('#checked');
  await setText(page, 'carried by prose words\n');
  assert.strictEqual((await run(page)).failed, false);
  assert.strictEqual(await text(page, '#command'), 'verbit -E -T README.md input.txt cover.txt');
  const cover = (await download(page, downloads)).bytes;
  const back = nativeRun(['-D', '-T', prose], cover);
  assert.strictEqual(back.stdout.toString(), 'carried by prose words\n');
  await screenshot(page, 'prose-dictionary');
  assert.strictEqual((await run(page, '#write-dictionary')).failed, false);
  const list = await download(page, downloads);
  const nativeList = path.join(work, 'prose-list.txt');
  assert.strictEqual(nativeRun(['-T', prose, '-W', nativeList]).status, 0);
  assert.deepStrictEqual([list.name, list.bytes.equals(fs.readFileSync(nativeList))], ['words.txt', true]);
  await closePage(opened);
});

// The words of a cover text as the decoder splits them.
const coverWords = (cover) => cover.split(/[ .?!"`;:,()[\]{}\n\r]+/).filter(Boolean);

test('an unknown word: plain words first, with where it stands, then the exact message, status and partial data', async () => {
  const opened = await openPage('unknown');
  const { page, downloads } = opened;
  const data = Buffer.from('The first part arrives; the rest is lost.\n'.repeat(20));
  const cover = nativeRun(['-E', '-F', words], data).stdout.toString();
  const middle = cover.indexOf(' ', cover.length / 2);
  const broken = `${cover.slice(0, middle)} Xyzzyqq${cover.slice(middle)}`;
  const expected = nativeOnFiles(['-D', '-F', words], 'cover.txt', broken, 'decoded.bin');
  assert.strictEqual(expected.status, 2);
  assert.match(expected.stderr.toString(), /^Disaster!! {2}Word "Xyzzyqq" not found in dictionary\./);
  await choose(page, 'input[name="mode"][value="decode"]');
  await setText(page, broken);
  const outcome = await run(page);
  assert.deepStrictEqual(outcome, { status: '2', title: 'The word “Xyzzyqq” is not in the dictionary.', failed: true });
  const number = coverWords(cover.slice(0, middle)).length + 1;
  const line = cover.slice(0, middle).split('\n').length;
  const advice = await text(page, '#outcome-advice');
  assert.ok(advice.includes(`It is word ${number.toLocaleString('en')} of the text, in line ${line}: `), advice);
  assert.match(advice, /changed on the way .* another dictionary/);
  assert.strictEqual(await text(page, '#outcome mark'), 'Xyzzyqq');
  // The program's own message and status stay below, as the command line gives them but for the
  // "Disaster!!" before it, which the messages keep.
  assert.strictEqual(await text(page, '#program-message'), expected.stderr.toString().trimEnd().replace(/^Disaster!! {2}/, ''));
  assert.strictEqual(await text(page, '#program-status'), '(exit status 2) Here cover.txt is the text in the box.');
  assert.strictEqual(await text(page, '#messages'), expected.stderr.toString());
  assert.match(await text(page, '#output-title'), /^The data, incomplete: only what could be read$/);
  const partial = await download(page, downloads);
  assert.deepStrictEqual([partial.name, partial.bytes.equals(expected.output)], ['decoded.txt.partial', true]);
  // "Show it in the text box" selects the word there.
  await page.click('#outcome-advice button');
  const selected = await page.$eval('#text', (e) => e.value.slice(e.selectionStart, e.selectionEnd));
  assert.strictEqual(selected, 'Xyzzyqq');
  await screenshot(page, 'unknown-word');
  await page.click('#verbose');
  const verbose = nativeOnFiles(['-D', '-V', '-F', words], 'cover.txt', broken, 'decoded.bin');
  await run(page);
  assert.strictEqual(await text(page, '#messages'), verbose.stderr.toString());
  assert.strictEqual(await text(page, '#program-message'), verbose.stderr.toString().trimEnd().split('\n').pop().replace(/^Disaster!! {2}/, ''));
  await screenshot(page, 'unknown-word-verbose');
  await closePage(opened);
});

test('a damaged or empty cover text says so in plain words', async () => {
  const opened = await openPage('damaged');
  const { page } = opened;
  const cover = nativeRun(['-E', '-F', words], randomBytes(3000, 9)).stdout.toString();
  const cut = cover.slice(0, cover.lastIndexOf(' ', cover.length / 2));
  const expected = nativeOnFiles(['-D', '-F', words], 'cover.txt', cut, 'decoded.bin');
  assert.match(expected.stderr.toString(), /^Damaged or incomplete cover text/);
  await choose(page, 'input[name="mode"][value="decode"]');
  await setText(page, cut);
  let outcome = await run(page);
  assert.deepStrictEqual(outcome, { status: '2', title: 'The text is incomplete, or was changed on the way.', failed: true });
  assert.match(await text(page, '#outcome-advice'), /make sure you have all of it/);
  assert.strictEqual(await text(page, '#program-message'), expected.stderr.toString().trimEnd());
  await setText(page, '');
  outcome = await run(page);
  assert.deepStrictEqual([outcome.failed, outcome.title], [true, 'There is nothing to decode: the input is empty.']);
  await closePage(opened);
});

// The word spans of a cover text, the decoy first, as [start, end].
const wordSpans = (cover) => [...cover.matchAll(/[^ .?!"`;:,()[\]{}\n\r]+/g)].map((m) => [m.index, m.index + m[0].length]);
const capitalised = (cover, [from, to]) => cover.slice(0, from) + cover[from].toUpperCase() + cover.slice(from + 1);
// The first of the changed texts whose native decoding fails with the message wanted.
function firstFailing(changed, wanted, verbose = false) {
  for (const text of changed) {
    if (text === null) continue;
    const expected = nativeOnFiles(['-D', ...(verbose ? ['-V'] : [])], 'cover.txt', text, 'decoded.bin');
    if (expected.status === 2 && wanted.test(expected.stderr.toString())) return { text, expected };
  }
  throw new Error(`no change gives ${wanted}`);
}

// What the decoder refuses to guess at, and its hints on text around the cover text: each in
// plain words, with "Disaster!!" kept out of sight and the program's message whole below.
test('refused words and the hints on text around the cover text say what happened and what to try', async () => {
  const opened = await openPage('refusals');
  const { page } = opened;
  await choose(page, 'input[name="mode"][value="decode"]');
  const data = Buffer.from('Words that a channel or damage changed on the way.\n'.repeat(6));
  const cover = nativeRun(['-E'], data).stdout.toString();
  const spans = wordSpans(cover);
  const inner = spans.map((span, i) => [span, i]).filter(([[from, to], i]) => i >= 20 && /^[a-z]+$/.test(cover.slice(from, to)) &&
                                                                    cover[from - 1] === ' ' && !/[.?!]/.test(cover[from - 2]));
  const swapped = spans.slice(20, 60).map(([from, to], i) => {
    const [next, end] = spans[20 + i + 1];
    const [a, b] = [cover.slice(from, to), cover.slice(next, end)];
    return a === b ? null : cover.slice(0, from) + b + cover.slice(to, next) + a + cover.slice(end);
  });
  const cases = [
    { name: 'swapped words', changed: swapped, message: /^Word ".*" on line ([2-9]|\d\d+) gives a value that no encoder writes/,
      title: /^The word “.*” does not fit where it stands\.$/, advice: /words were swapped, lost, or changed into other words/,
      shot: 'refused-value' },
    { name: 'swapped words, -V', verbose: true, changed: swapped, message: /failed: 1 words give a value that no encoder writes\.\n$/,
      title: /^The word “.*” does not fit where it stands\.$/, advice: /It is word [\d,]+ of the text, in line \d+/ },
    { name: 'one capital inside a line', changed: inner.map(([span]) => capitalised(cover, span)),
      message: /with its case ignored, but channels capitalise whole words/,
      title: /^The word “[A-Z][a-z]*” is not in the dictionary\.$/, advice: /never one word inside a line: a capital there is more likely a mistyped letter/ },
    { name: 'one capital on the first word after the decoy',
      changed: [...Array(40).keys()].map((seed) => {
        const other = nativeRun(['-E'], randomBytes(40, seed)).stdout.toString();
        const first = wordSpans(other)[1];
        return /^[a-z]+$/.test(other.slice(...first)) ? capitalised(other, first) : null;
      }),
      message: /for a capital on the first word after the decoy, but no other word/,
      title: /^The word “[A-Z][a-z]*” may have been changed on the way\.$/, advice: /one capital alone is as likely a mistyped letter.*write it that way/,
      output: 'The data, read with a guess: do not trust it', shot: 'refused-guess' },
    { name: 'a mail quote', changed: [cover.replace(/^/gm, '> ')], message: /quoted as in a mail reply/,
      title: /./, advice: /“>” marks at the start of its lines/ },
    { name: 'a greeting', changed: [`Dear Ann,\n${cover}`], message: /Words before the cover text/,
      title: /./, advice: /such as a greeting .* take them off/ },
    { name: 'a signature', changed: [`${cover}Cheers,\nMary Ann\n`], message: /Words after the cover text/,
      title: /./, advice: /such as a signature .* take them off/ },
    { name: 'a page break', changed: [cover.replace(/\n/, '\n\f')], message: /holds a form feed/,
      title: /./, advice: /copied out of a PDF .*pdftotext -layout/ },
  ];
  for (const c of cases) {
    const { text: changed, expected } = firstFailing(c.changed, c.message, c.verbose);
    if (Boolean(c.verbose) !== await page.$eval('#verbose', (e) => e.checked)) await page.click('#verbose');
    await setText(page, changed);
    const outcome = await run(page);
    assert.strictEqual(outcome.status, '2', c.name);
    assert.match(outcome.title, c.title, c.name);
    assert.match(await text(page, '#outcome-advice'), c.advice, c.name);
    const said = expected.stderr.toString().trimEnd();
    assert.strictEqual(await text(page, '#program-message'), (c.verbose ? said.split('\n').pop() : said).replace(/^Disaster!! {2}/, ''), c.name);
    const seen = await page.$eval('body', (b) => b.innerText);
    assert.ok(!seen.replace(await page.$eval('#details', (d) => d.innerText), '').includes('Disaster'), `${c.name}: ${seen}`);
    assert.deepStrictEqual(await accessibility(page), [], c.name);
    if (c.output) assert.strictEqual(await text(page, '#output-title'), c.output, c.name);
    if (c.shot) await screenshot(page, c.shot);
  }
  // The quote marks come off with a button, and the text then decodes.
  await setText(page, cover.replace(/^/gm, '> > '));
  assert.strictEqual((await run(page)).status, '2');
  await page.click('#unquote');
  assert.strictEqual(await page.$eval('#text', (e) => e.value), cover);
  assert.strictEqual((await run(page)).status, '0');
  assert.strictEqual(await text(page, '#output-text'), data.toString());
  await screenshot(page, 'refusals');
  // A curly apostrophe put into a word that is a word without it too, in a list that holds both.
  const list = path.join(work, 'apostrophes.words');
  const listWords = new Set(fs.readFileSync(words, 'utf8').split('\n').filter((w, i) => w && i % 250 === 0));
  listWords.add("drop's").add('drops');
  fs.writeFileSync(list, [...listWords].join('\n') + '\n');
  const listCover = nativeRun(['-E', '-F', list], randomBytes(4000, 31)).stdout.toString();
  const curled = listCover.replace(/\bdrops\b/, 'drop\u2019s');
  assert.notStrictEqual(curled, listCover);
  const expected = nativeOnFiles(['-D', '-F', list], 'cover.txt', curled, 'decoded.bin');
  assert.match(expected.stderr.toString(), /^Word "drop’s" on line \d+ was read as "drop's", but "drops" is a word too/);
  await choose(page, 'input[name="dictionary"][value="list"]');
  await pickFile(page, '#dictionary-file', list);
  await setText(page, curled);
  const outcome = await run(page);
  assert.deepStrictEqual([outcome.status, outcome.title], ['2', 'The word “drop’s” may have been changed on the way.']);
  assert.match(await text(page, '#outcome-advice'), /Read with a straight apostrophe, as “drop's”, every word of the text fits; but “drops” is a word too/);
  assert.strictEqual(await text(page, '#program-message'), expected.stderr.toString().trimEnd());
  assert.deepStrictEqual(await accessibility(page), []);
  await closePage(opened);
});

test('encoding an empty box raises no error, and its cover text decodes to nothing', async () => {
  const opened = await openPage('empty');
  const { page, downloads } = opened;
  assert.strictEqual((await run(page)).status, '0');
  const cover = (await download(page, downloads)).bytes;
  assert.strictEqual(nativeRun(['-D', '-F', words], cover).stdout.length, 0);
  await closePage(opened);
});

// The page's own SHA-256, for where Web Crypto is missing, fed in pieces of every size.
test('the page\'s own SHA-256 gives node\'s at every length around its blocks\' edges', () => {
  const context = {};
  vm.runInNewContext(`${fs.readFileSync(path.join(root, 'web/fingerprint.js'), 'utf8')}
    this.hex = (pieces) => { const hash = sha256Start(); for (const p of pieces) sha256Update(hash, p); return sha256Hex(hash); };`, context);
  for (const size of [0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 100000]) {
    const data = randomBytes(size, size + 70);
    for (const piece of [1, 7, 64, 65, 1 << 20]) {
      const pieces = [];
      for (let at = 0; at < size; at += piece) pieces.push(new Uint8Array(data.subarray(at, at + piece)));
      assert.strictEqual(context.hex(pieces), sha256(data), `${size} bytes in pieces of ${piece}`);
    }
  }
});

test('over plain http, with no Web Crypto, the fingerprints are the same', async () => {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(fs.readFileSync(path.join(site, 'index.html')));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const opened = await openPage('plain-http', { url: `http://${kPlainHost}:${server.address().port}/` });
    const { page, requests } = opened;
    assert.deepStrictEqual(await page.evaluate(() => [isSecureContext, typeof crypto.subtle]), [false, 'undefined']);
    const data = randomBytes(70000, 80);
    await dropFile(page, 'plain.bin', data);
    assert.strictEqual((await run(page)).status, '0');
    assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(data));
    await choose(page, 'input[name="mode"][value="decode"]');
    assert.strictEqual((await run(page)).status, '0');
    assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(data));
    requests.length = 0;
    await closePage(opened);
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

test('the fingerprint is the SHA-256 of the data at every length around its blocks\' edges', async () => {
  const opened = await openPage('fingerprint');
  const { page } = opened;
  for (const size of [0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000]) {
    const data = randomBytes(size, size + 60);
    await dropFile(page, `data-${size}.bin`, data);
    assert.strictEqual((await run(page)).status, '0');
    assert.strictEqual(await text(page, '#full-fingerprint'), `The data’s whole SHA-256, as sha256sum prints it: ${sha256(data)}`, `${size} bytes`);
  }
  await closePage(opened);
});

test('-V shows its statistics first and folds the word list\'s growth away', async () => {
  const opened = await openPage('verbose');
  const { page } = opened;
  await page.click('#verbose');
  await setText(page, 'with statistics\n');
  assert.strictEqual((await run(page)).status, '0');
  const expected = nativeOnFiles(['-E', '-V', '-C', '-F', words], 'input.txt', 'with statistics\n', 'cover.txt').stderr.toString();
  const lines = expected.split(/(?<=\n)/);
  const growth = lines.filter((l) => /^Word list growing to \d+ entries\.\n$/.test(l));
  assert.ok(growth.length > 10);
  assert.strictEqual(await text(page, '#messages'), lines.filter((l) => !growth.includes(l)).join(''));
  assert.strictEqual(await text(page, '#growth'), growth.join(''));
  assert.deepStrictEqual(await page.$eval('#details', (e) => e.open), true, 'the panel is open');
  assert.deepStrictEqual(await page.$eval('#growth-box', (e) => e.open), false, 'the growth lines are folded');
  assert.ok(await visible(page, '#messages'));
  assert.strictEqual(await visible(page, '#growth'), false);
  await screenshot(page, 'verbose');
  await closePage(opened);
});

test('an encode-only setting does not block Decode, and a bad one is refused in plain words', async () => {
  const opened = await openPage('line-length');
  const { page } = opened;
  await page.$eval('#line-length', (e) => { e.value = '5000'; });
  await setText(page, 'short\n');
  let outcome = await run(page);
  assert.deepStrictEqual([outcome.status, outcome.title], ['not run', 'The line length must be a whole number from 1 to 4096.']);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'line-length');
  await page.$eval('#line-length', (e) => { e.value = '20'; });
  assert.strictEqual((await run(page)).status, '0');
  assert.match(await text(page, '#command'), / -L 20 /);
  await page.$eval('#line-length', (e) => { e.value = '5000'; });
  await choose(page, 'input[name="mode"][value="decode"]');
  assert.strictEqual(await visible(page, '#line-length'), false);
  outcome = await run(page);
  assert.deepStrictEqual([outcome.status, await text(page, '#output-text')], ['0', 'short\n']);
  assert.doesNotMatch(await text(page, '#command'), /-L/);
  await closePage(opened);
});

test('Copy puts the whole output on the clipboard, on both sides of the showing and copying limits', async () => {
  const opened = await openPage('copy');
  const { page } = opened;
  // The case: the cover text of a 300,000-byte file, between the two limits.
  const data = randomBytes(300000, 31);
  const file = path.join(work, 'three-hundred-k.bin');
  fs.writeFileSync(file, data);
  await pickFile(page, '#file', file);
  assert.strictEqual((await run(page)).status, '0');
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  assert.match(await text(page, '#copy-status'), /^Copied all of it to the clipboard \(1\.\d MiB\)\.$/);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  const back = nativeRun(['-D', '-F', words], Buffer.from(copied));
  assert.strictEqual(back.status, 0, back.stderr.toString());
  assert.ok(back.stdout.equals(data), 'the copied text decodes to the whole file');
  // Decoded texts of sizes just under and over each limit.
  await choose(page, 'input[name="mode"][value="decode"]');
  for (const size of [kShowAtMost, kShowAtMost + 1, kCopyAtMost, kCopyAtMost + 1]) {
    const plain = Buffer.alloc(size, 'copy every word of it\n');
    const coverFile = path.join(work, `copy-${size}.txt`);
    fs.writeFileSync(coverFile, nativeRun(['-E', '-F', words], plain).stdout);
    await pickFile(page, '#file', coverFile);
    assert.strictEqual((await run(page)).status, '0');
    const note = await text(page, '#output-note');
    assert.strictEqual(note === '', size <= kShowAtMost, `${size}: ${note}`);
    if (size > kCopyAtMost) {
      assert.strictEqual(await visible(page, '#copy'), false, `${size}: no Copy`);
      assert.match(note, /^Showing only the beginning\. It is too long to copy \(over 16\.0 MiB\): download all 16\.0 MiB\.$/);
      continue;
    }
    if (size > kShowAtMost) assert.match(note, /^Showing only the beginning\. Copy and Download take all \d+\.\d [KM]iB\.$/);
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent.startsWith('Copied'));
    assert.deepStrictEqual(await clipboard(page), { length: size, sha256: sha256(plain) }, `${size}: the clipboard`);
  }
  await closePage(opened);
});

test('64 MiB encode and decode in the page, with progress and Cancel in view, and a run can be cancelled', async () => {
  const opened = await openPage('big', { viewport: desktop });
  const { page, downloads } = opened;
  const data = randomBytes(64 << 20, 12);
  const file = path.join(work, 'big.bin');
  fs.writeFileSync(file, data);
  await pickFile(page, '#file', file);
  await page.click('#run');
  await page.waitForSelector('#progress-box:not([hidden])');
  assert.ok(await inView(page, '#cancel'), 'Cancel is in view during the run');
  assert.strictEqual(await page.$eval('#progress', (e) => e.getAttribute('aria-label')), 'Progress of the run');
  await page.click('#cancel');
  assert.match(await text(page, '#outcome-title'), /^Cancelled/);
  let outcome = await run(page);
  assert.deepStrictEqual([outcome.status, outcome.failed], ['0', false]);
  const cover = await download(page, downloads);
  assert.strictEqual(cover.name, 'big.bin.txt');
  // Read from the file in windows, as the run reads it.
  assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(data));
  assert.match(await text(page, '#output-note'), /^Showing only the beginning\. It is too long to copy/);
  await screenshot(page, 'big-encode');
  const coverFile = path.join(work, 'big.bin.txt');
  fs.writeFileSync(coverFile, cover.bytes);
  await choose(page, 'input[name="mode"][value="decode"]');
  assert.strictEqual(await text(page, '#file-name'), 'big.bin.txt', 'the result offered as the new input');
  await pickFile(page, '#file', coverFile);
  outcome = await run(page);
  assert.deepStrictEqual([outcome.status, outcome.failed], ['0', false]);
  const back = await download(page, downloads);
  assert.deepStrictEqual([back.name, sha256(back.bytes)], ['big.bin', sha256(data)]);
  assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(data));
  await screenshot(page, 'big-decode');
  await closePage(opened);
});

// The page at one size: on load, after an encode, a decode and a failure, with a long file name:
// nothing sticks out sideways, the button and then the outcome are in view, the outcome has the
// focus, and every text is readable in the light and the dark scheme.
for (const [size, viewport] of [['390', phone], ['1280', desktop]]) {
  test(`layout at ${size} px: in view, nothing overflows, contrast in both schemes`, async () => {
    const opened = await openPage(`layout-${size}`, { viewport });
    const { page } = opened;
    const check = async (state) => {
      assert.deepStrictEqual(await overflowing(page), [], `${state}: nothing overflows`);
      for (const scheme of ['light', 'dark']) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        assert.deepStrictEqual(await lowContrast(page), [], `${state}, ${scheme}: contrast`);
        assert.deepStrictEqual(await accessibility(page), [], `${state}, ${scheme}: axe-core`);
      }
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    };
    const afterRun = async (state) => {
      assert.ok(await inView(page, '#outcome-title'), `${state}: the outcome is in view`);
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'outcome', `${state}: focus on the outcome`);
    };
    assert.ok(await inView(page, '#run'), 'the button is in view on load');
    await check('load');
    await screenshot(page, `load-${size}`, false);
    await setText(page, 'Meet me at the old mill at noon.\n');
    await run(page);
    await afterRun('encode');
    assert.ok(await inView(page, '#copy') && await inView(page, '#download'), 'Copy and Download are in view');
    await check('encode');
    await screenshot(page, `encode-${size}`, false);
    await choose(page, 'input[name="mode"][value="decode"]');
    await run(page);
    await afterRun('decode');
    await check('decode');
    await screenshot(page, `decode-${size}`, false);
    await setText(page, 'Cold Xyzzyqq hello.');
    await page.click('#verbose');
    assert.strictEqual((await run(page)).failed, true);
    await afterRun('failure');
    await page.click('#details summary');
    await check('failure');
    await screenshot(page, `failure-${size}`, false);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await screenshot(page, `failure-dark-${size}`, false);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    // A long name with no place to break a line, for the data and for the dictionary.
    const name = `${'holiday_photos_from_grandmother_'.repeat(3).slice(0, 70)}.bin`;
    await choose(page, 'input[name="mode"][value="encode"]');
    await choose(page, 'input[name="dictionary"][value="list"]');
    const listFile = path.join(work, `${name}.words`);
    fs.copyFileSync(words, listFile);
    await pickFile(page, '#dictionary-file', listFile);
    await dropFile(page, name, Buffer.from('long name\n'));
    await check('long name chosen');
    assert.strictEqual((await run(page)).status, '0');
    await check('long name');
    await closePage(opened);
  });
}

test('on a phone screen, by keyboard alone, from a web server', async () => {
  const served = [];
  const server = http.createServer((request, response) => {
    served.push(request.url);
    const file = path.join(site, request.url === '/' ? 'index.html' : path.basename(request.url));
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const origin = `http://127.0.0.1:${server.address().port}`;
    const opened = await openPage('phone', { url: `${origin}/`, viewport: phone });
    const { page, requests } = opened;
    const focusById = async (id) => {
      for (let i = 0; i < 30; i++) {
        if (await page.evaluate(() => document.activeElement.id) === id) return;
        await page.keyboard.press('Tab');
      }
      throw new Error(`Tab never reached #${id}`);
    };
    await focusById('text');
    await page.keyboard.type('by keyboard\n');
    await focusById('run');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('outcome').dataset.status === '0');
    assert.deepStrictEqual(await overflowing(page), []);
    const cover = await text(page, '#output-text');
    assert.strictEqual(nativeRun(['-D', '-F', words], Buffer.from(cover)).stdout.toString(), 'by keyboard\n');
    await screenshot(page, 'phone-keyboard');
    // A worker of the page that tries to send something is stopped by the page's policy.
    const attempt = await page.evaluate((target) => new Promise((resolve) => {
      const code = `fetch(${JSON.stringify(target)}).then(() => postMessage('sent'), () => postMessage('blocked'))`;
      const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      worker.onmessage = (event) => resolve(event.data);
    }), `${origin}/leak`);
    assert.strictEqual(attempt, 'blocked');
    assert.deepStrictEqual(served, ['/']);
    for (const url of requests) assert.ok(url.startsWith(`${origin}/`) || /^(blob|data):/.test(url), `request to ${url}`);
    requests.length = 0;
    await closePage(opened, /Content Security Policy/);
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

test('the page\'s policy blocks an injected inline script, eval and a form post', async () => {
  const served = [];
  const server = http.createServer((request, response) => {
    served.push(`${request.method} ${request.url}`);
    if (request.url === '/') response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(fs.readFileSync(path.join(site, 'index.html')));
    else response.writeHead(200).end('posted');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const origin = `http://127.0.0.1:${server.address().port}`;
    const opened = await openPage('policy', { url: `${origin}/` });
    const { page, errors, requests } = opened;
    const inline = await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.injected = "ran"';
      document.body.append(script);
      const handler = document.createElement('img');
      handler.setAttribute('onerror', 'window.injected = "ran"');
      handler.src = 'data:,';
      document.body.append(handler);
      return window.injected || 'blocked';
    });
    assert.strictEqual(inline, 'blocked');
    // Code run from here is allowed eval by the browser's debugging protocol, so the tries are
    // made from a timer of the page, as its own script would make them.
    const tries = await page.evaluate(() => new Promise((resolve) => {
      setTimeout(() => {
        const attempt = (make) => { try { return make(); } catch (e) { return e.name; } };
        resolve([attempt(() => eval('"ran"')), attempt(() => new Function('return "ran"')())]);
      }, 0);
    }));
    assert.deepStrictEqual(tries, ['EvalError', 'EvalError']);
    await page.evaluate((target) => {
      const form = document.createElement('form');
      form.method = 'post';
      form.action = target;
      const field = document.createElement('input');
      field.name = 'secret';
      field.value = 'the data';
      form.append(field);
      document.body.append(form);
      form.submit();
    }, `${origin}/post`);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.strictEqual(page.url(), `${origin}/`);
    assert.deepStrictEqual(served, ['GET /']);
    assert.ok(errors.some((e) => /form-action/.test(e)), errors.join('\n'));
    // The page itself still works under the policy.
    await setText(page, 'still works\n');
    assert.strictEqual((await run(page)).status, '0');
    requests.length = 0;
    await closePage(opened, /Content Security Policy/);
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

// The npm package the page is built on, as a web app imports it: its module from a web server,
// in a page of the browser, one call and the streams each way; the native program reads the
// texts it made.
test('the npm package runs in the browser as an ES module', async () => {
  const packageDir = path.resolve(process.env.VERBIT_JS_PACKAGE || path.join(root, 'build-js/package'));
  const app = '<!DOCTYPE html><meta charset="utf-8"><title>app</title><script type="module">' +
    "import * as verbit from './verbit.js'; window.verbit = verbit; window.loaded = true;</script>";
  const server = http.createServer((request, response) => {
    if (request.url === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(app);
      return;
    }
    const file = path.join(packageDir, path.basename(request.url));
    if (!/\.js$/.test(file) || !fs.existsSync(file)) {
      // The browser asks for an icon; the app has none.
      response.writeHead(204).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' }).end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const origin = `http://127.0.0.1:${server.address().port}`;
    const opened = await openPage('package', { url: `${origin}/` });
    const { page, requests } = opened;
    await page.waitForFunction(() => window.loaded === true, { timeout: 60000 });
    const data = randomBytes(300000, 41);
    const made = await page.evaluate(async (bytes) => {
      const { encode, decode, EncoderStream, DecoderStream, version } = window.verbit;
      const input = Uint8Array.from(bytes);
      const text = encode(input, { clock: 0 });
      const back = decode(text);
      const collect = async (stream) => new Uint8Array(await new Response(stream).arrayBuffer());
      const streamed = await collect(new Blob([input]).stream().pipeThrough(new EncoderStream({ clock: 0 })));
      const streamedBack = await collect(new Blob([streamed]).stream().pipeThrough(new DecoderStream()));
      const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
      return { version, text, back: same(back, input), streamed: new TextDecoder().decode(streamed) === text,
               streamedBack: same(streamedBack, input) };
    }, [...data]);
    assert.deepStrictEqual([made.back, made.streamed, made.streamedBack], [true, true, true]);
    assert.strictEqual(`verbit ${made.version}`, spawnSync(native, ['--version']).stdout.toString().trim());
    const read = nativeRun(['-D', '-F', words], Buffer.from(made.text));
    assert.strictEqual(read.status, 0, read.stderr.toString());
    assert.ok(read.stdout.equals(data), 'the native program decodes the browser\'s text');
    requests.length = 0;
    await closePage(opened);
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

// Bytes that start as each kind of file does, for the name decoded data gets by its first bytes.
const kKinds = [
  ['png', Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), randomBytes(200, 51)])],
  ['jpg', Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), randomBytes(200, 52)])],
  ['pdf', Buffer.concat([Buffer.from('%PDF-1.7\n'), randomBytes(200, 53)])],
  ['zip', Buffer.concat([Buffer.from('PK\x03\x04'), randomBytes(200, 54)])],
  ['gif', Buffer.concat([Buffer.from('GIF89a'), randomBytes(200, 55)])],
  ['gz', Buffer.concat([Buffer.from([0x1f, 0x8b, 0x08]), randomBytes(200, 56)])],
  ['txt', Buffer.from('plain words, ünïcödé too,\n\tand a tab\n')],
  ['bin', Buffer.concat([Buffer.from('almost text\x00'), randomBytes(50, 57)])],
];

test('a result keeps its name through a change of mode, decoded data is named by its bytes, and the name can be changed', async () => {
  const opened = await openPage('names');
  const { page, downloads } = opened;
  // A PNG encoded from its file and decoded from the text the page offers: its name comes back.
  // (Not one of the table's, whose texts are pasted below: the same text in the box keeps its name.)
  const png = Buffer.concat([kKinds[0][1].subarray(0, 8), randomBytes(300, 50)]);
  // A plain text, whose first half, cut off below, still gives the data it holds.
  await page.click('#checked');
  await dropFile(page, 'photo.png', png);
  assert.strictEqual((await run(page)).status, '0');
  assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(png), 'the fingerprint of the file');
  const cover = (await download(page, downloads)).bytes.toString();
  await choose(page, 'input[name="mode"][value="decode"]');
  assert.strictEqual(await page.$eval('#text', (e) => e.value), cover, 'the text offered in the box');
  assert.strictEqual((await run(page)).status, '0');
  assert.strictEqual(await text(page, '#command'), 'verbit -D photo.png.txt photo.png');
  let back = await download(page, downloads);
  assert.deepStrictEqual([back.name, back.bytes.equals(png)], ['photo.png', true]);
  assert.strictEqual(await text(page, '#fingerprint'), fingerprintOf(png));
  // A name typed for the download is the one the file gets, cleaned of folders; emptied, the
  // suggested one comes back.
  for (const [typed, name] of [['holiday.png', 'holiday.png'], ['trip/holiday.png', 'trip_holiday.png'], ['  ', 'photo.png']]) {
    await page.$eval('#download-name', (e) => { e.value = ''; });
    await page.type('#download-name', typed);
    back = await download(page, downloads);
    assert.deepStrictEqual([back.name, back.bytes.equals(png)], [name, true], typed);
    assert.ok((await text(page, '#download')).includes(name));
  }
  // Pasted texts with no name: each decodes to a name its first bytes suggest.
  for (const [kind, data] of kKinds) {
    await setText(page, nativeRun(['-E'], data).stdout.toString());
    assert.strictEqual((await run(page)).status, '0', kind);
    assert.strictEqual(await page.$eval('#download', (a) => a.download), `decoded.${kind}`, kind);
    assert.strictEqual(await text(page, '#command'), `verbit -D cover.txt decoded.${kind}`, kind);
    if (kind === 'png') assert.match(await text(page, '#outcome-advice'), /by its first bytes, a PNG image\. Download it to open it\./);
  }
  // A text cut short gives what it could read, marked as partial, under the name it would have had.
  await dropFile(page, 'photo.png.txt', Buffer.from(cover.slice(0, cover.lastIndexOf(' ', cover.length / 2))));
  assert.strictEqual((await run(page)).failed, true);
  assert.strictEqual(await page.$eval('#download', (a) => a.download), 'photo.png.partial');
  assert.match(await text(page, '#download-name-note'), /\.partial/);
  assert.strictEqual(await visible(page, '#fingerprint-box'), false, 'no fingerprint for part of the data');
  assert.deepStrictEqual(await accessibility(page), []);
  await screenshot(page, 'names-partial');
  await closePage(opened);
});

test('names are shown as they are, each laid out on its own, and a backslash is part of a name', async () => {
  const opened = await openPage('bidi');
  const { page } = opened;
  for (const name of ['report\u202Efdp.exe.txt', 'back\\slash.txt']) {
    await choose(page, 'input[name="mode"][value="encode"]');
    await dropFile(page, name, Buffer.from('6 byte'));
    assert.strictEqual(await text(page, '#file-name'), name);
    assert.ok(await readsInOrder(page, '#file-chosen', '6 bytes'), `${name}: the size after the name`);
    assert.strictEqual((await run(page)).status, '0');
    assert.strictEqual(await page.$eval('#download', (a) => a.download), `${name}.txt`);
    const link = await text(page, '#download');
    assert.ok(await readsInOrder(page, '#download', link.slice(link.indexOf(`${name}.txt`) + name.length + 4).trim()), `${name}: the size after the name`);
    assert.deepStrictEqual(splitCommand(await text(page, '#command')), ['verbit', '-E', '-C', name, `${name}.txt`]);
    assert.ok(await readsInOrder(page, '#command', '-E'), `${name}: the command around it`);
    await screenshot(page, `bidi-${name.length}`);
  }
  await closePage(opened);
});

test('messages: another dictionary\'s hint, the nearest words to a mistyped one, a cover text given to encode', async () => {
  const opened = await openPage('messages');
  const { page } = opened;
  const dictionary = new Set(fs.readFileSync(words, 'utf8').split('\n'));
  await choose(page, 'input[name="mode"][value="decode"]');
  // A text made with another list, of words that are all in verbit's own.
  const otherList = path.join(work, 'every-300th.words');
  fs.writeFileSync(otherList, fs.readFileSync(words, 'utf8').split('\n').filter((w, i) => w && (i + 1) % 300 === 0).join('\n') + '\n');
  const other = nativeRun(['-E', '-F', otherList], 'Meet me at the old mill at noon.\n').stdout.toString();
  assert.match(nativeRun(['-D'], other).stderr.toString(), /another dictionary/);
  await setText(page, other);
  let outcome = await run(page);
  assert.deepStrictEqual([outcome.failed, outcome.title], [true, 'The text was most likely made with another dictionary.']);
  assert.match(await text(page, '#outcome-advice'), /which dictionary they used/);
  // One word mistyped: the nearest words of the dictionary are offered, the one meant among them.
  const data = Buffer.from('A letter that will arrive with one word mistyped.\n'.repeat(4));
  const cover = nativeRun(['-E'], data).stdout.toString();
  const list = coverWords(cover);
  const meant = list.slice(list.length / 2).find((w) => w.length >= 6 && /^[a-z]+$/.test(w));
  const typo = [...meant].map((c, i) => (i === 2 ? (c === 'x' ? 'z' : 'x') : c)).join('');
  assert.ok(!dictionary.has(typo));
  await setText(page, cover.replace(new RegExp(`\\b${meant}\\b`), typo));
  outcome = await run(page);
  assert.strictEqual(outcome.title, `The word “${typo}” is not in the dictionary.`);
  const advice = await text(page, '#outcome-advice');
  assert.match(advice, /If it was mistyped, the nearest words of the dictionary are “/);
  assert.ok(advice.includes(`“${meant}”`), advice);
  // "Disaster!!" is the program's word, for the messages of the command line, not for the page.
  const seen = await page.$eval('body', (b) => b.innerText);
  const details = await page.$eval('#details', (d) => d.innerText);
  assert.ok(!seen.replace(details, '').includes('Disaster'), seen);
  assert.deepStrictEqual(await accessibility(page), []);
  await screenshot(page, 'mistyped');
  // A text given to encode is taken for a cover text when it is one, whole or cut short, and not
  // for prose of dictionary words.
  await choose(page, 'input[name="mode"][value="encode"]');
  const prose = 'the man and the dog went to the park and then the boy and the girl went home with the dog and the man\n';
  for (const [given, offered] of [[cover.slice(0, cover.lastIndexOf(' ', cover.length / 2)), /^Nearly all the words of what you gave/],
                                  [prose, null]]) {
    assert.ok(coverWords(given).length >= 20);
    await setText(page, given);
    assert.strictEqual((await run(page)).status, '0');
    const last = await text(page, '#outcome-advice p:last-child');
    if (offered) assert.match(last, offered);
    else assert.strictEqual(await page.$('#decode-instead'), null, last);
  }
  // A whole one, pasted or dropped: the page offers to decode it, and does.
  for (const give of [() => setText(page, cover), () => dropFile(page, 'letter.txt', Buffer.from(cover))]) {
    await choose(page, 'input[name="mode"][value="encode"]');
    await give();
    outcome = await run(page);
    assert.strictEqual(outcome.status, '0');
    const offer = await text(page, '#outcome-advice p:last-child');
    assert.strictEqual(offer, `What you gave is already a text of words of this dictionary: decoded, it gives ${data.length} bytes of data. ` +
                              'Decode it instead? Decode it');
    assert.deepStrictEqual(await accessibility(page), []);
    await page.click('#decode-instead');
    await page.waitForFunction(() => document.getElementById('outcome').dataset.status === '0' &&
                               document.getElementById('run').textContent === 'Decode' && document.getElementById('run').ariaDisabled === 'false');
    assert.strictEqual(await text(page, '#output-text'), data.toString());
  }
  // With the dictionary it was made with, chosen under Dictionary.
  await choose(page, 'input[name="mode"][value="encode"]');
  await choose(page, 'input[name="dictionary"][value="list"]');
  await pickFile(page, '#dictionary-file', otherList);
  await page.click('#checked');  // plain, as the text it is given was made
  await setText(page, other);
  assert.strictEqual((await run(page)).status, '0');
  assert.match(await text(page, '#outcome-advice p:last-child'), /^What you gave is already a text of words of this dictionary: decoded, it gives 33 bytes/);
  await closePage(opened);
});

test('on a phone, progress and Cancel come into view with the focus on Cancel, and the outcome is announced', async () => {
  const opened = await openPage('phone-run', { viewport: phone });
  const { page } = opened;
  const file = path.join(work, 'phone-big.bin');
  fs.writeFileSync(file, randomBytes(64 << 20, 13));
  await pickFile(page, '#file', file);
  await page.click('#run');
  // The button keeps the focus until Cancel takes it: it never falls to the page.
  assert.match(await page.evaluate(() => document.activeElement.id), /^(run|cancel)$/);
  await page.waitForSelector('#progress-box:not([hidden])');
  assert.ok(await inView(page, '#progress') && await inView(page, '#cancel'), 'progress and Cancel in view');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'cancel');
  assert.deepStrictEqual(await accessibility(page), []);
  await screenshot(page, 'phone-progress', false);
  await page.keyboard.press('Enter');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'run');
  assert.strictEqual(await text(page, '#announce'), 'Cancelled: the run was stopped and gave no result.');
  assert.deepStrictEqual(await page.$eval('#announce', (e) => [e.getAttribute('role'), e.ariaLive]), ['status', 'polite']);
  assert.deepStrictEqual(await accessibility(page), [], 'cancelled');
  await page.click('#file-clear');
  await setText(page, 'announced\n');
  await run(page);
  assert.strictEqual(await text(page, '#announce'), 'Done: your data is now a text of words.');
  await closePage(opened);
});

test('a run too big for a phone is started only after a warning', async () => {
  const opened = await openPage('too-big');
  const { page } = opened;
  // A file of holes: as big as it says, and nothing on the disk.
  const file = path.join(work, 'too-big.bin');
  fs.writeFileSync(file, '');
  fs.truncateSync(file, 200 << 20);
  await pickFile(page, '#file', file);
  const outcome = await run(page);
  assert.deepStrictEqual([outcome.status, outcome.title], ['not run', 'This is a big run: its result may not fit in the memory of a phone.']);
  assert.match(await text(page, '#outcome-advice'), /^The 200\.0 MiB you gave make about 2\.0 GiB of text, and the page holds all of it until you download it\./);
  assert.strictEqual(await text(page, '#run-anyway'), 'Encode it anyway');
  assert.strictEqual(await text(page, '#announce'), outcome.title);
  assert.deepStrictEqual(await accessibility(page), []);
  await screenshot(page, 'too-big');
  // A second word starts it.
  await page.click('#run-anyway');
  await page.waitForSelector('#progress-box:not([hidden])');
  assert.strictEqual(await page.$eval('#outcome', (e) => e.dataset.status), 'running');
  await page.click('#cancel');
  await closePage(opened);
});

test('the focus outline of what the result panel holds is not cut at its edge', async () => {
  const opened = await openPage('outline', { viewport: desktop });
  const { page } = opened;
  await setText(page, 'outlined\n');
  await run(page);
  await page.click('#details summary');
  const cut = await page.evaluate(() => {
    const panel = document.getElementById('result');
    const edge = panel.getBoundingClientRect();
    const found = [];
    for (const element of panel.querySelectorAll('#outcome, button, a[href], input, pre[tabindex], summary')) {
      if (!element.checkVisibility()) continue;
      element.focus();
      const style = getComputedStyle(element);
      const reach = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
      const box = element.getBoundingClientRect();
      if (box.left - reach < edge.left + panel.clientLeft || box.right + reach > edge.left + panel.clientLeft + panel.clientWidth) {
        found.push(`${element.tagName.toLowerCase()}#${element.id}`);
      }
    }
    return found;
  });
  assert.deepStrictEqual(cut, []);
  await closePage(opened);
});

test('with JavaScript off the page says that it needs it', async () => {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(pageUrl);
  const said = await page.$eval('.noscript', (e) => e.checkVisibility() && e.textContent);
  assert.match(said, /^This page needs JavaScript/);
  await page.close();
});

test('no request leaves the page\'s own file', () => {
  assert.ok(allRequests.length > 0);
  for (const url of allRequests) assert.ok(url === pageUrl || /^(blob|data):/.test(url), `request to ${url}`);
  // The worker's requests are not seen above: the page names no address, and its policy lets it
  // fetch nothing at all, so that nothing could leave even by mistake.
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  assert.doesNotMatch(html, /\b(https?|wss?|ftp):\/\//i);
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)[1];
  assert.match(policy, /^default-src 'none'; script-src 'sha256-[A-Za-z0-9+/]+=' 'wasm-unsafe-eval'; worker-src blob:; /);
  assert.match(policy, /; form-action 'none'; base-uri 'none'$/);
  assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'|script-src[^;]*blob:/);
});
