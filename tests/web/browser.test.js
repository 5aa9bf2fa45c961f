// The page in Debian's chromium, headless, driven as a user would drive it: typed text, dropped
// and picked files, downloads, a failed run, big files, a phone screen, the keyboard alone.
// Each test saves a screenshot under build-web/screenshots/. VERBIT_CHROMIUM names the browser.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = path.join(root, 'build-web/site');
const pageUrl = `file://${path.join(site, 'index.html')}`;
const screenshots = path.join(root, 'build-web/screenshots');
const native = path.resolve(process.env.VERBIT_NATIVE || path.join(root, 'build/verbit'));
const words = path.join(root, 'data/words');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'verbit-browser-'));
fs.mkdirSync(screenshots, { recursive: true });

let browser;

before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.VERBIT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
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

// A fresh tab with its own download folder; every request it makes is kept for the last test.
async function openPage(name, { url = pageUrl, viewport = { width: 900, height: 1000 } } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const downloads = fs.mkdtempSync(path.join(work, `${name}-`));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  return { page, downloads, requests, errors };
}

async function screenshot(page, name) {
  await page.screenshot({ path: path.join(screenshots, `${name}.png`), fullPage: true });
}

async function choose(page, selector) {
  await page.click(selector);
}

async function run(page, button = '#run', timeout = 120000) {
  await page.$eval('#outcome', (e) => { e.textContent = ''; });
  await page.click(button);
  await page.waitForFunction(() => {
    const outcome = document.getElementById('outcome').textContent;
    return outcome !== '' && outcome !== 'Running…';
  }, { timeout });
  return page.$eval('#outcome', (e) => ({ text: e.textContent, failed: e.classList.contains('failed') }));
}

async function download(page, folder, timeout = 120000) {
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
  return bytes;
}

async function setText(page, text) {
  await page.$eval('#text', (area, value) => { area.value = value; }, text);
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

const allRequests = [];

test('a typed text encodes, and its cover text decodes back to it', async () => {
  const { page, requests, errors } = await openPage('typed');
  const text = 'Meet me at the old mill at noon. Bring the map — and the ünïcödé key.\n';
  await setText(page, text);
  let outcome = await run(page);
  assert.deepStrictEqual(outcome, { text: 'Done: exit status 0.', failed: false });
  const cover = await page.$eval('#output-text', (e) => e.textContent);
  assert.match(cover, /^[A-Z]\w* /);
  assert.strictEqual(await page.$eval('#command', (e) => e.textContent), 'verbit -E input.txt cover.txt');
  await screenshot(page, 'typed-encode');
  await choose(page, 'input[name="mode"][value="decode"]');
  await setText(page, cover);
  outcome = await run(page);
  assert.deepStrictEqual(outcome, { text: 'Done: exit status 0.', failed: false });
  assert.strictEqual(await page.$eval('#output-text', (e) => e.textContent), text);
  await screenshot(page, 'typed-decode');
  assert.deepStrictEqual(errors, []);
  allRequests.push(...requests);
  await page.close();
});

test('a dropped file of all 256 byte values comes back byte for byte in the download', async () => {
  const { page, downloads, requests } = await openPage('bytes');
  const bytes = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
  await dropFile(page, 'bytes.bin', bytes);
  assert.strictEqual(await page.$eval('#file-name', (e) => e.textContent), 'bytes.bin');
  assert.strictEqual((await run(page)).failed, false);
  const cover = await download(page, downloads);
  assert.strictEqual(nativeRun(['-D', '-F', words], cover).stdout.compare(bytes), 0, 'the native binary decodes it');
  await choose(page, 'input[name="mode"][value="decode"]');
  await dropFile(page, 'cover.txt', cover);
  assert.strictEqual((await run(page)).failed, false);
  assert.match(await page.$eval('#output-note', (e) => e.textContent), /not UTF-8/);
  assert.ok((await download(page, downloads)).equals(bytes));
  await screenshot(page, 'dropped-bytes');
  allRequests.push(...requests);
  await page.close();
});

test('a cover text made by the native binary decodes in the page', async () => {
  const { page, requests } = await openPage('native');
  const data = randomBytes(5000, 3);
  const made = nativeRun(['-E', '-F', words], data);
  assert.strictEqual(made.status, 0);
  const file = path.join(work, 'native-cover.txt');
  fs.writeFileSync(file, made.stdout);
  await choose(page, 'input[name="mode"][value="decode"]');
  const picker = await page.$('#file');
  await picker.uploadFile(file);
  assert.strictEqual((await run(page)).failed, false);
  const downloads = fs.mkdtempSync(path.join(work, 'native-dl-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  assert.ok((await download(page, downloads)).equals(data));
  await screenshot(page, 'native-cover');
  allRequests.push(...requests);
  await page.close();
});

test('a prose dictionary (-T) gives the native binary\'s words, and -W saves them as a list', async () => {
  const { page, downloads, requests } = await openPage('prose');
  const prose = path.join(root, 'README.md');
  await choose(page, 'input[name="dictionary"][value="prose"]');
  await (await page.$('#dictionary-file')).uploadFile(prose);
  await setText(page, 'carried by prose words\n');
  assert.strictEqual((await run(page)).failed, false);
  assert.strictEqual(await page.$eval('#command', (e) => e.textContent), 'verbit -E -T README.md input.txt cover.txt');
  const cover = await download(page, downloads);
  const back = nativeRun(['-D', '-T', prose], cover);
  assert.strictEqual(back.stdout.toString(), 'carried by prose words\n');
  await screenshot(page, 'prose-dictionary');
  assert.strictEqual((await run(page, '#write-dictionary')).failed, false);
  const list = await download(page, downloads);
  const nativeList = path.join(work, 'prose-list.txt');
  assert.strictEqual(nativeRun(['-T', prose, '-W', nativeList]).status, 0);
  assert.ok(list.equals(fs.readFileSync(nativeList)));
  allRequests.push(...requests);
  await page.close();
});

test('an unknown word shows the message and the failed state, and keeps the partial data', async () => {
  const { page, downloads, requests } = await openPage('unknown');
  const data = Buffer.from('The first part arrives; the rest is lost.\n'.repeat(20));
  const cover = nativeRun(['-E', '-F', words], data).stdout.toString();
  const middle = cover.indexOf(' ', cover.length / 2);
  const broken = `${cover.slice(0, middle)} Xyzzyqq${cover.slice(middle)}`;
  const expected = nativeOnFiles(['-D', '-F', words], 'cover.txt', broken, 'decoded.bin');
  assert.strictEqual(expected.status, 2);
  await choose(page, 'input[name="mode"][value="decode"]');
  await setText(page, broken);
  const outcome = await run(page);
  assert.deepStrictEqual(outcome, { text: 'FAILED: exit status 2.', failed: true });
  assert.strictEqual(await page.$eval('#messages', (e) => e.textContent), expected.stderr.toString());
  assert.match(expected.stderr.toString(), /^Disaster!! {2}Word "Xyzzyqq" not found in dictionary\./);
  assert.match(await page.$eval('#output-title', (e) => e.textContent), /^Partial output/);
  assert.ok((await download(page, downloads)).equals(expected.output));
  await screenshot(page, 'unknown-word');
  await page.click('#verbose');
  const verbose = nativeOnFiles(['-D', '-V', '-F', words], 'cover.txt', broken, 'decoded.bin');
  await run(page);
  assert.strictEqual(await page.$eval('#messages', (e) => e.textContent), verbose.stderr.toString());
  await screenshot(page, 'unknown-word-verbose');
  allRequests.push(...requests);
  await page.close();
});

test('64 MiB encode and decode in the page, with progress, and a run can be cancelled', async () => {
  const { page, downloads, requests } = await openPage('big');
  const data = randomBytes(64 << 20, 12);
  const file = path.join(work, 'big.bin');
  fs.writeFileSync(file, data);
  await (await page.$('#file')).uploadFile(file);
  await page.click('#run');
  await page.waitForSelector('#progress-box:not([hidden])');
  await page.click('#cancel');
  assert.match(await page.$eval('#outcome', (e) => e.textContent), /^Cancelled/);
  let outcome = await run(page);
  assert.deepStrictEqual(outcome, { text: 'Done: exit status 0.', failed: false });
  const cover = await download(page, downloads);
  assert.match(await page.$eval('#output-note', (e) => e.textContent), /Showing the beginning/);
  await screenshot(page, 'big-encode');
  const coverFile = path.join(work, 'big-cover.txt');
  fs.writeFileSync(coverFile, cover);
  await choose(page, 'input[name="mode"][value="decode"]');
  await (await page.$('#file')).uploadFile(coverFile);
  outcome = await run(page);
  assert.deepStrictEqual(outcome, { text: 'Done: exit status 0.', failed: false });
  assert.strictEqual(sha256(await download(page, downloads)), sha256(data));
  await screenshot(page, 'big-decode');
  allRequests.push(...requests);
  await page.close();
});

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
    const { page, requests } = await openPage('phone', {
      url: `${origin}/`, viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
    });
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
    await page.waitForFunction(() => document.getElementById('outcome').textContent.startsWith('Done'));
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways scroll');
    const cover = await page.$eval('#output-text', (e) => e.textContent);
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
    await page.close();
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

test('no request leaves the page\'s own file', () => {
  assert.ok(allRequests.length > 0);
  for (const url of allRequests) assert.ok(url === pageUrl || /^(blob|data):/.test(url), `request to ${url}`);
  // The worker's requests are not seen above: the page names no address, and its policy lets it
  // fetch nothing but data it holds itself, so that nothing could leave even by mistake.
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  assert.doesNotMatch(html, /\b(https?|wss?|ftp):\/\//i);
  assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none';/);
});
