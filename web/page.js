// The page: turns the form into one verbit command line, runs it in a worker, and shows what the
// command line would give: its messages as printed, its exit status, and its output.
'use strict';

const kProgressAbove = 4 << 20;     // inputs bigger than this show a progress bar and Cancel
const kShowAtMost = 1 << 20;        // characters of output shown in the page; the download has all
const $ = (id) => document.getElementById(id);
const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

let chosenFile = null;     // the data or cover-text file picked or dropped, else the text box is used
let activeWorker = null;
let downloadUrl = null;

function mode() { return document.querySelector('input[name="mode"]:checked').value; }
function dictionaryKind() { return document.querySelector('input[name="dictionary"]:checked').value; }

function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1 << 20) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}

// A name for the program's command line: the file's own name without folders, not the name of
// another file of the same run, and never taken for an option.
function fileName(name, fallback, taken) {
  const base = (name || '').split(/[\\/]/).pop() || fallback;
  let candidate = base;
  for (let i = 1; taken.includes(candidate); i++) candidate = `${i}-${base}`;
  taken.push(candidate);
  return candidate.startsWith('-') ? `./${candidate}` : candidate;
}

function quoted(arg) { return /^[\w.\/+-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, `'\\''`)}'`; }

function showChosenFile() {
  $('file-chosen').hidden = chosenFile === null;
  $('text').disabled = chosenFile !== null;
  if (chosenFile) {
    $('file-name').textContent = chosenFile.name;
    $('file-size').textContent = sizeText(chosenFile.size);
  }
}

function updateForm() {
  const encoding = mode() === 'encode';
  $('input-legend').textContent = encoding ? 'Data to encode' : 'Cover text to decode';
  $('run').textContent = encoding ? 'Encode' : 'Decode';
  $('dictionary-file-label').hidden = dictionaryKind() === 'builtin';
}

async function inputBytes() {
  if (chosenFile) return new Uint8Array(await chosenFile.arrayBuffer());
  return new TextEncoder().encode($('text').value);
}

// Builds the job for the worker and the command line that it runs, as a user would type it.
async function makeJob(runMode) {
  const args = [];
  const taken = [];
  const job = { clock: Math.floor(Date.now() / 1000), files: {}, collect: [] };
  const kind = dictionaryKind();
  if (kind === 'builtin') {
    job.builtInWords = true;
  } else {
    const file = $('dictionary-file').files[0];
    if (!file) return { error: 'Choose the dictionary file first.' };
    const name = fileName(file.name, 'dictionary.txt', taken);
    job.files[name] = new Uint8Array(await file.arrayBuffer());
    args.push(kind === 'list' ? '-F' : '-T', name);
  }
  if ($('verbose').checked) args.push('-V');
  if (runMode === 'write') {
    const name = fileName('words.txt', null, taken);
    args.push('-W', name);
    job.collect.push(name);
    job.resultName = name;
    return { job, args };
  }
  const length = $('line-length').value.trim();
  if (runMode === 'encode' && length !== '' && length !== '65') args.push('-L', length);
  args.unshift(runMode === 'encode' ? '-E' : '-D');
  const bytes = await inputBytes();
  const inputName = fileName(chosenFile && chosenFile.name, runMode === 'encode' ? 'input.txt' : 'cover.txt', taken);
  const outputName = fileName(runMode === 'encode' ? 'cover.txt' : 'decoded.bin', null, taken);
  job.input = { path: inputName, bytes };
  job.output = { path: outputName };
  job.resultName = outputName;
  args.push(inputName, outputName);
  return { job, args };
}

function setOutcome(text, failed) {
  $('outcome').textContent = text;
  $('outcome').className = failed ? 'failed' : 'ok';
}

function showMessages(bytes, verbose) {
  const text = new TextDecoder().decode(bytes);
  $('messages-box').hidden = text === '';
  $('messages-title').textContent = verbose ? 'Checks and statistics (-V), and messages' : 'Messages';
  $('messages').textContent = text;
}

// The output, shown as text when it is valid UTF-8 and always offered as a download.
function showOutput(blocks, name, runMode, failed) {
  const blob = new Blob(blocks, { type: 'application/octet-stream' });
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(blob);
  $('download').href = downloadUrl;
  $('download').download = name;
  $('download').textContent = `Download ${name} (${sizeText(blob.size)})`;
  const titles = { encode: 'Cover text', decode: 'Decoded data', write: 'Word list' };
  $('output-title').textContent = (failed ? 'Partial output, kept as the command line keeps it: ' : '') + titles[runMode];
  // Only the beginning is decoded for showing; a multi-byte character cut at its end is not an error.
  const head = new Uint8Array(Math.min(blob.size, kShowAtMost * 4));
  let at = 0;
  for (const block of blocks) {
    if (at === head.length) break;
    const part = block.subarray(0, head.length - at);
    head.set(part, at);
    at += part.length;
  }
  let text = null;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(head, { stream: head.length < blob.size });
  } catch (e) {
    text = null;
  }
  const pre = $('output-text');
  pre.className = runMode === 'encode' ? 'cover' : '';
  $('copy').hidden = text === null || head.length < blob.size;
  if (text === null) {
    pre.hidden = true;
    $('output-note').textContent = blob.size === 0 ? 'The output is empty.' : 'The output is not UTF-8 text: download it.';
  } else {
    pre.hidden = text === '';
    const cut = text.length > kShowAtMost || head.length < blob.size;
    pre.textContent = cut ? text.slice(0, kShowAtMost) : text;
    $('output-note').textContent = blob.size === 0 ? 'The output is empty.'
      : cut ? `Showing the beginning; the download has all ${sizeText(blob.size)}.` : '';
  }
  $('output-box').hidden = false;
}

function finish(message, runMode, args, job) {
  activeWorker.terminate();
  activeWorker = null;
  $('progress-box').hidden = true;
  setBusy(false);
  const result = message.result;
  showMessages(result.messages, args.includes('-V'));
  if (result.abort !== null) {
    setOutcome(`FAILED: the run stopped (${result.abort}). The input may be too big for this browser.`, true);
  } else {
    const failed = result.status !== 0;
    setOutcome(failed ? `FAILED: exit status ${result.status}.` : `Done: exit status ${result.status}.`, failed);
  }
  const failed = result.abort !== null || result.status !== 0;
  const blocks = runMode === 'write' ? (result.files[job.resultName] ? [result.files[job.resultName]] : [])
                                     : result.output;
  if (blocks.length > 0 || !failed) showOutput(blocks, job.resultName, runMode, failed);
}

function setBusy(busy) {
  for (const id of ['run', 'write-dictionary']) $(id).disabled = busy;
}

async function start(runMode) {
  if (activeWorker || $('run').disabled) return;
  setBusy(true);
  setOutcome('Running…', false);
  // A file that changed or vanished since it was picked cannot be read any more.
  const made = await makeJob(runMode).catch((e) => ({ error: `FAILED: the file could not be read (${e.message}).` }));
  $('result').hidden = false;
  $('output-box').hidden = true;
  $('messages-box').hidden = true;
  if (made.error) {
    setBusy(false);
    $('command').textContent = '';
    setOutcome(made.error, true);
    return;
  }
  const { job, args } = made;
  $('command').textContent = ['verbit', ...args].map(quoted).join(' ');
  const big = job.input && job.input.bytes.length > kProgressAbove;
  $('progress-box').hidden = !big;
  $('progress').value = 0;
  $('progress-text').textContent = '';
  activeWorker = new Worker(workerUrl);
  activeWorker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'progress') {
      $('progress').value = message.done / message.total;
      $('progress-text').textContent = `${sizeText(message.done)} of ${sizeText(message.total)}`;
    } else {
      finish(message, runMode, args, job);
    }
  };
  activeWorker.onerror = (event) => {
    finish({ result: { status: null, messages: new Uint8Array(0), output: [], files: {}, abort: event.message } },
           runMode, args, job);
  };
  const transfer = Object.values(job.files).map((bytes) => bytes.buffer);
  if (job.input) transfer.push(job.input.bytes.buffer);
  activeWorker.postMessage({ ...job, args }, transfer);
}

function cancel() {
  if (!activeWorker) return;
  activeWorker.terminate();
  activeWorker = null;
  $('progress-box').hidden = true;
  setBusy(false);
  setOutcome('Cancelled: the run was stopped and gave no result.', true);
}

function useFile(file) {
  chosenFile = file || null;
  showChosenFile();
}

$('form').addEventListener('submit', (event) => {
  event.preventDefault();
  start(mode());
});
$('write-dictionary').addEventListener('click', () => start('write'));
$('cancel').addEventListener('click', cancel);
$('file').addEventListener('change', () => useFile($('file').files[0]));
// Picking the same file again, perhaps changed since, must count as a new choice.
$('file').addEventListener('click', () => { $('file').value = ''; });
$('file-clear').addEventListener('click', () => {
  $('file').value = '';
  useFile(null);
  $('text').focus();
});
for (const input of document.querySelectorAll('input[name="mode"], input[name="dictionary"]'))
  input.addEventListener('change', updateForm);
const zone = $('input-zone');
zone.addEventListener('dragover', (event) => {
  event.preventDefault();
  zone.classList.add('dragging');
});
zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
zone.addEventListener('drop', (event) => {
  event.preventDefault();
  zone.classList.remove('dragging');
  if (event.dataTransfer.files.length === 0) return;
  $('file').files = event.dataTransfer.files;
  useFile(event.dataTransfer.files[0]);
});
// A file dropped beside the input area would make the browser leave the page to show it.
for (const type of ['dragover', 'drop']) window.addEventListener(type, (event) => event.preventDefault());
$('copy').addEventListener('click', () => navigator.clipboard.writeText($('output-text').textContent));
updateForm();
showChosenFile();
