// The page: turns the form into one verbit job and the command line that does the same, runs the
// job in a worker on the npm package verbit, and shows first in plain words what happened and
// what to try, then what the command line would give: its exact messages, its exit status and its
// output.
'use strict';

const kProgressAfterMs = 300;       // a run still going after this shows its progress and Cancel
const kShowAtMost = 256 << 10;      // bytes of output shown in the page; Copy and Download take all of it
const kCopyAtMost = 16 << 20;       // bytes of text output that Copy puts on the clipboard, all or nothing
const kIntoBoxAtMost = 1 << 20;     // a text result up to this size goes into the text box when offered
const kLocateAtMost = 64 << 20;     // bytes of input searched for the word that was not found
const kLineLengthMax = 4096;
const kGrowthLine = /^Word list growing to \d+ entries\.$/;
const kCoverDelimiters = new Set([...' .?!"`;:,()[]{}\n\r'].map((c) => c.charCodeAt(0)));

const $ = (id) => document.getElementById(id);
const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

let chosenFile = null;     // the data or cover-text file picked or dropped, else the text box is used
let chosenOrigin = 'the file';
let activeRun = null;      // { worker, timer } while a run goes on
let downloadUrl = null;
let lastResult = null;     // the last run that succeeded, to offer as the input of the other mode
let copyText = null;       // the whole output as text, when Copy is offered

function mode() { return document.querySelector('input[name="mode"]:checked').value; }
function dictionaryKind() { return document.querySelector('input[name="dictionary"]:checked').value; }

function sizeText(bytes) {
  if (bytes < 1024) return bytes === 1 ? '1 byte' : `${bytes} bytes`;
  if (bytes < 1 << 20) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}

const baseName = (name) => (name || '').split(/[\\/]/).pop();

// The name a download gets: the input's own name and stem kept, so that photo.jpg encodes to
// photo.jpg.txt and that decodes back to photo.jpg.
function resultName(runMode, inputName) {
  if (runMode === 'write') return 'words.txt';
  if (runMode === 'encode') return inputName ? `${inputName}.txt` : 'cover.txt';
  if (!inputName) return 'decoded.bin';
  return /.\.txt$/i.test(inputName) ? inputName.slice(0, -4) : `${inputName}.bin`;
}

// A name for the program's command line: not the name of another file of the same run, and never
// taken for an option.
function commandName(name, taken) {
  let candidate = name;
  for (let i = 1; taken.includes(candidate); i++) candidate = `${i}-${name}`;
  taken.push(candidate);
  return candidate.startsWith('-') ? `./${candidate}` : candidate;
}

function quoted(arg) { return /^[\w.\/+-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, `'\\''`)}'`; }

function showChosenFile() {
  $('file-chosen').hidden = chosenFile === null;
  $('text').disabled = chosenFile !== null;
  if (chosenFile) {
    $('file-origin').textContent = chosenOrigin;
    $('file-name').textContent = chosenFile.name;
    $('file-size').textContent = sizeText(chosenFile.size);
  }
}

function useFile(file, origin = 'the file') {
  chosenFile = file || null;
  chosenOrigin = origin;
  showChosenFile();
}

function updateForm() {
  const encoding = mode() === 'encode';
  $('input-legend').textContent = encoding ? 'Data to encode' : 'Cover text to decode';
  $('text-label').textContent = encoding ? 'Type or paste a text, or drop a file here'
                                         : 'Paste the words you received, or drop their file here';
  $('run').textContent = encoding ? 'Encode' : 'Decode';
  $('dictionary-file-label').hidden = dictionaryKind() === 'builtin';
  // Decoding takes its line breaks from the text: the encoder's line length has no say in it.
  $('line-length-label').hidden = !encoding;
}

// A switch of mode offers the last result as the new input, and drops a file chosen for the other
// mode. A text result goes into the text box only when the box would give back its very bytes.
function switchMode() {
  $('file').value = '';
  useFile(null);
  const offer = lastResult && lastResult.mode !== mode() && !lastResult.offered;
  if (offer) {
    lastResult.offered = true;
    if (lastResult.text !== null && lastResult.blob.size <= kIntoBoxAtMost && !lastResult.text.includes('\r')) {
      $('text').value = lastResult.text;
    } else {
      useFile(new File([lastResult.blob], lastResult.name), 'the last result,');
    }
  }
  updateForm();
}

function sourceBytes(source) {
  return typeof source === 'string' ? Promise.resolve(new TextEncoder().encode(source))
                                    : source.arrayBuffer().then((buffer) => new Uint8Array(buffer));
}

// Builds the job for the worker and the command line that does the same, as a user would type it.
async function makeJob(runMode) {
  const args = [];
  const taken = [];
  const job = { mode: runMode, clock: Math.floor(Date.now() / 1000), verbose: $('verbose').checked, dictionary: null };
  const notes = [];
  const kind = dictionaryKind();
  // verbit's own word list is built into the program, here as on every build: the command line
  // names no dictionary for it, and gives the same bytes anywhere.
  if (kind !== 'builtin') {
    const file = $('dictionary-file').files[0];
    if (!file) return { error: 'Choose the dictionary file first, under Dictionary.', focus: 'dictionary-file' };
    const name = commandName(baseName(file.name) || 'dictionary.txt', taken);
    job.dictionary = { name, bytes: new Uint8Array(await file.arrayBuffer()), prose: kind === 'prose' };
    args.push(kind === 'list' ? '-F' : '-T', name);
  }
  if (job.verbose) args.push('-V');
  job.download = resultName(runMode, null);
  if (runMode === 'write') {
    const name = commandName(job.download, taken);
    args.push('-W', name);
    job.outputName = name;
    return { job, args, notes };
  }
  if (runMode === 'encode') {
    const length = $('line-length').value.trim();
    if (!/^\d+$/.test(length) || Number(length) < 1 || Number(length) > kLineLengthMax)
      return { error: `The line length must be a whole number from 1 to ${kLineLengthMax}.`, focus: 'line-length' };
    if (Number(length) !== 65) args.push('-L', String(Number(length)));
    job.lineLength = Number(length);
  }
  args.unshift(runMode === 'encode' ? '-E' : '-D');
  const source = chosenFile || $('text').value;
  // A chosen file goes to the worker as it is, and is read there as the run goes.
  const bytes = chosenFile ? null : await sourceBytes(source);
  const ownName = chosenFile ? baseName(chosenFile.name) : null;
  job.download = resultName(runMode, ownName);
  const inputName = commandName(ownName || (runMode === 'encode' ? 'input.txt' : 'cover.txt'), taken);
  const outputName = commandName(job.download, taken);
  if (!chosenFile) notes.push(`Here ${inputName} stands for the text in the box, and ${outputName} for the result.`);
  job.input = chosenFile ? { name: inputName, file: chosenFile } : { name: inputName, bytes };
  job.outputName = outputName;
  job.source = source;
  job.inputSize = chosenFile ? chosenFile.size : bytes.length;
  args.push(inputName, outputName);
  return { job, args, notes };
}

function paragraph(parent, ...parts) {
  const p = document.createElement('p');
  for (const part of parts) p.append(part);
  parent.append(p);
  return p;
}

// The outcome in plain words: a title, then what it means and what to try. Names and data are
// only ever set as text.
function setOutcome(kind, title, advice = []) {
  const box = $('outcome');
  box.hidden = false;
  box.className = kind;
  $('outcome-title').textContent = title;
  $('outcome-advice').replaceChildren();
  for (const line of advice) paragraph($('outcome-advice'), ...(Array.isArray(line) ? line : [line]));
  $('result-intro').hidden = true;
}

function showProgramSaid(message, status, note = '') {
  $('program-box').hidden = message === null;
  $('program-message').textContent = message || '';
  $('program-status').textContent = (status === null ? '' : `(exit status ${status})`) + (note ? ` ${note}` : '');
}

// The -V panel: statistics and warnings first, the word list's growth folded away below them.
function showMessages(text, verbose) {
  const lines = text.split(/(?<=\n)/);
  const growth = lines.filter((line) => kGrowthLine.test(line.replace(/\n$/, '')));
  const others = lines.filter((line) => !kGrowthLine.test(line.replace(/\n$/, '')));
  $('messages-box').hidden = text === '';
  $('messages-title').textContent = verbose ? 'Checks and statistics (-V), and messages' : 'Messages, exactly as printed';
  $('messages').textContent = others.join('');
  $('messages').hidden = others.length === 0;
  $('growth-box').hidden = growth.length === 0;
  $('growth-box').open = false;
  $('growth-title').textContent = `${growth.length} more ${growth.length === 1 ? 'line' : 'lines'} of “Word list growing to …”, ` +
    'as the list made room for its words';
  $('growth').textContent = growth.join('');
}

// The message the run failed with: its last line that is not a note on the line before, and the
// notes after it ("The text may have been made with another dictionary.").
const kNoteLine = /^(The text may have been made with another dictionary\.|Word ".*" would )/;
function failureMessage(messages) {
  const lines = messages.trimEnd().split('\n');
  let start = lines.length - 1;
  while (start > 0 && kNoteLine.test(lines[start])) start--;
  return lines.slice(start).join('\n');
}

// The bytes of the word as the program shows it in a message: \xHH is one byte, \uHHHH one
// character, anything else stands for itself.
function shownWordBytes(shown) {
  const bytes = [];
  const encoder = new TextEncoder();
  for (let at = 0; at < shown.length;) {
    const escape = /^\\(?:x([0-9A-Fa-f]{2})|u([0-9A-Fa-f]{4}))/.exec(shown.slice(at, at + 6));
    if (escape) {
      if (escape[1]) bytes.push(parseInt(escape[1], 16));
      else bytes.push(...encoder.encode(String.fromCharCode(parseInt(escape[2], 16))));
      at += escape[0].length;
    } else {
      const char = String.fromCodePoint(shown.codePointAt(at));
      bytes.push(...encoder.encode(char));
      at += char.length;
    }
  }
  return Uint8Array.from(bytes);
}

// Where the first word of the text that is these bytes stands: its number among the words, its
// line, the words around it, and its place in the text as a string.
function locateWord(text, word) {
  const decoder = new TextDecoder();
  const words = [];         // the last few words, for the words around it
  let count = 0;
  let line = 1;
  let start = -1;
  const same = (from, to) => to - from === word.length && word.every((byte, i) => text[from + i] === byte);
  for (let at = 0; at <= text.length; at++) {
    const delimiter = at === text.length || kCoverDelimiters.has(text[at]);
    if (!delimiter) {
      if (start < 0) start = at;
      continue;
    }
    if (start >= 0) {
      words.push([start, at]);
      count++;
      if (same(start, at)) {
        let end = at;
        const after = [];
        for (let n = 0; n < 3 && end < text.length; ) {
          let from = end;
          while (from < text.length && kCoverDelimiters.has(text[from])) from++;
          end = from;
          while (end < text.length && !kCoverDelimiters.has(text[end])) end++;
          if (end > from) { after.push(decoder.decode(text.subarray(from, end))); n++; }
        }
        const before = words.slice(-4, -1).map(([f, t]) => decoder.decode(text.subarray(f, t)));
        return { number: count, line, before, after, offset: decoder.decode(text.subarray(0, start)).length,
                 length: decoder.decode(text.subarray(start, at)).length };
      }
      if (words.length > 4) words.shift();
      start = -1;
    }
    if (text[at] === 0x0a) line++;
  }
  return null;
}

function wordCountText(n) { return n === 1 ? 'word 1' : `word ${n.toLocaleString('en')}`; }

// What a failed run means, from the shape of the program's messages.
async function explainFailure(result, runMode, job) {
  const text = result.messages;
  const notFound = /Word "((?:[^"\\]|\\.)*)" not found in dictionary/.exec(text);
  const count = /failed: (\d+) words not found in dictionary/.exec(text);
  if (runMode === 'decode' && job.inputSize === 0) {
    return ['There is nothing to decode: the input is empty.',
      ['Paste the words you received into the box, or choose or drop the file that holds them.']];
  }
  if (notFound) {
    const shown = notFound[1];
    const many = count && Number(count[1]) > 1 ? `${Number(count[1]).toLocaleString('en')} words of the text are not in the dictionary; the first is ` : '';
    const title = many ? `${many}“${shown}”.` : `The word “${shown}” is not in the dictionary.`;
    const advice = [];
    const where = job.inputSize <= kLocateAtMost ? await sourceBytes(job.source).then(
      (bytes) => locateWord(bytes, shownWordBytes(shown)), () => null) : null;
    if (where) {
      const mark = document.createElement('mark');
      mark.textContent = shown;
      const context = [where.before.length ? `…${where.before.join(' ')} ` : '', mark,
                       where.after.length ? ` ${where.after.join(' ')}…` : ''];
      advice.push([`It is ${wordCountText(where.number)} of the text, in line ${where.line.toLocaleString('en')}: `, ...context]);
      if (typeof job.source === 'string' && job.source === $('text').value && !$('text').disabled) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = 'Show it in the text box';
        button.addEventListener('click', () => {
          $('text').focus();
          $('text').setSelectionRange(where.offset, where.offset + where.length);
        });
        advice.push([button]);
      }
    }
    advice.push(/may have been made with another dictionary/.test(text)
      ? 'This early in the text, most likely the text was made with another dictionary; or it was changed on the ' +
        'way (a word added, retyped, or “corrected” by a spell checker). The text cannot be read from that word on.'
      : 'The text was changed on the way (a word added, retyped, or “corrected” by a spell checker), or it was made ' +
        'with another dictionary. The text cannot be read from that word on.');
    advice.push('What to try: paste the text exactly as you received it, from its first word to its last; ask the ' +
                'sender which dictionary they used, and choose the same one under Dictionary.');
    return [title, advice];
  }
  if (/Damaged or incomplete cover text/.test(text)) {
    return ['The text is incomplete, or was changed on the way.', [
      'Every word is in the dictionary, but together they do not make a whole message: its end is missing, words ' +
      'were lost, added or changed on the way, or it was made with another dictionary.',
      'What to try: make sure you have all of it, up to the last word and its full stop, exactly as you received ' +
      'it; ask the sender which dictionary they used, and choose the same one under Dictionary.']];
  }
  if (/^Cannot read input file/m.test(text)) {
    return ['The file could not be read.', ['It may have changed, or been moved, since you chose it. Choose it again.']];
  }
  const emptyWord = /has an empty word at line (\d+)/.exec(text);
  if (emptyWord) {
    return ['Your word list has an empty line, so texts made with it could not be decoded.',
      [`Take out the empty line (line ${emptyWord[1]}) and any other empty lines, then try again.`]];
  }
  if (/Cannot allocate memory/.test(text)) {
    return ['The browser did not give verbit enough memory.',
      ['Try a smaller file, close other tabs, or use the verbit program on a computer.']];
  }
  return ['verbit could not do it.', ['The message below, from the program itself, says why.']];
}

function explainSuccess(runMode, size, isText, messages) {
  const warned = messages.includes('Disaster!!');
  const repaired = /^Word ".*" read as ".*"\.$/m.test(messages);
  const titles = {
    encode: 'Done: your data is now a text of words.',
    decode: 'Done: the words gave back the data.',
    write: 'Done: the dictionary is now a word list.',
  };
  const advice = {
    encode: ['Copy it or download it, and send it as it is. To get the data back, open this page (or the verbit ' +
             'program), choose “Turn words back into data” with the same dictionary, and give it the whole text.'],
    decode: [isText ? `It is a text of ${sizeText(size)}, shown below.`
                    : `It is ${sizeText(size)} of data that is not text: download it to open it.`],
    write: [`The word list (${sizeText(size)}) is ready to download; use it with “My word list”.`],
  };
  const notes = [];
  if (repaired) notes.push('Some words had been changed on the way (spaces, apostrophes or capitals) and were read as they were ' +
                           'written: the messages below say which.');
  if (warned) notes.push('verbit also gave warnings: see the messages below.');
  return [titles[runMode], [...advice[runMode], ...notes]];
}

function firstBytes(blocks, size) {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const block of blocks) {
    if (at === size) break;
    const part = block.subarray(0, size - at);
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// The output: its beginning shown when it is UTF-8 text, the whole of it copied when it is text
// of at most kCopyAtMost bytes, and always offered as a download.
async function showOutput(blob, blocks, runMode, failed, name) {
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(blob);
  $('download').href = downloadUrl;
  $('download').download = name;
  $('download').textContent = `Download ${name} (${sizeText(blob.size)})`;
  const titles = { encode: 'The text of words', decode: 'The data', write: 'The word list' };
  $('output-title').textContent = titles[runMode] + (failed ? ', incomplete: only what could be read' : '');
  const strict = () => new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  let whole = null;
  let head = null;
  try {
    // Read from the blocks the run gave, not back from the blob, which may be kept on disk.
    if (blob.size <= kCopyAtMost) {
      whole = strict().decode(firstBytes(blocks, blob.size));
      head = whole.length > kShowAtMost ? whole.slice(0, kShowAtMost) : whole;
    } else {
      // Only the beginning is decoded for showing; a character cut at its end is not an error.
      head = strict().decode(firstBytes(blocks, kShowAtMost), { stream: true });
    }
  } catch (e) {
    head = null;
  }
  copyText = whole;
  $('copy').hidden = whole === null || whole === '';
  $('copy-status').textContent = '';
  const pre = $('output-text');
  pre.className = runMode === 'encode' ? 'cover' : '';
  pre.hidden = head === null || head === '';
  pre.textContent = head || '';
  const cut = head !== null && (whole === null || head.length < whole.length);
  let note = '';
  if (blob.size === 0) note = 'The output is empty.';
  else if (head === null) note = 'The output is not UTF-8 text: download it.';
  else if (cut) note = `Showing only the beginning. ${whole === null ? `It is too long to copy (over ${sizeText(kCopyAtMost)}):` +
    ' download all' : 'Copy and Download take all'} ${sizeText(blob.size)}.`;
  $('output-note').textContent = note;
  $('output-note').hidden = note === '';
  $('output-box').hidden = false;
  return head !== null;
}

function setBusy(busy) {
  for (const id of ['run', 'write-dictionary']) $(id).disabled = busy;
}

function endRun() {
  clearTimeout(activeRun.timer);
  activeRun.worker.terminate();
  activeRun = null;
  $('progress-box').hidden = true;
}

// The outcome where the eye is: the result panel at its top, the outcome in view and focused.
function bringOutcomeIntoView() {
  $('result').scrollTop = 0;
  const outcome = $('outcome');
  outcome.focus({ preventScroll: true });
  const box = outcome.getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) window.scrollBy({ top: box.top - 8, behavior: 'instant' });
}

async function finish(result, runMode, args, job, notes) {
  endRun();
  const { messages } = result;
  showMessages(messages, args.includes('-V'));
  $('command').textContent = ['verbit', ...args].map(quoted).join(' ');
  $('command-note').textContent = notes.join(' ');
  $('command-note').hidden = notes.length === 0;
  $('details').hidden = false;
  $('details').open = args.includes('-V');
  const failed = result.abort !== null || result.status !== 0;
  const blocks = result.output;
  const blob = new Blob(blocks, { type: 'application/octet-stream' });
  const shown = blocks.length > 0 || !failed;
  const isText = shown ? await showOutput(blob, blocks, runMode, failed, job.download) : false;
  if (!shown) $('output-box').hidden = true;
  let explained;
  if (result.abort !== null) {
    explained = ['The run stopped: the browser ran out of memory, or something else stopped it.',
      ['The input may be too big for this browser. Try a smaller file, or use the verbit program on a computer.']];
    showProgramSaid(`the browser said: ${result.abort}`, null);
  } else {
    const failure = failureMessage(messages);
    // The program names the text box's text by the file name the page gave it.
    const boxNote = job.input && typeof job.source === 'string' ? `Here ${job.input.name} is the text in the box.` : '';
    showProgramSaid(failed && failure ? failure : null, failed ? result.status : null, boxNote);
    explained = failed ? await explainFailure({ messages }, runMode, job)
                       : explainSuccess(runMode, blob.size, isText, messages);
  }
  setOutcome(failed ? 'failed' : 'ok', explained[0], explained[1]);
  $('outcome').dataset.status = result.abort !== null ? 'stopped' : String(result.status);
  if (!failed && runMode !== 'write') {
    lastResult = { mode: runMode, blob, name: job.download, text: copyText, offered: false };
  }
  // The buttons are free again once the whole result is shown.
  setBusy(false);
  bringOutcomeIntoView();
}

function failBeforeRun(message, focus) {
  $('details').hidden = true;
  $('output-box').hidden = true;
  showProgramSaid(null, null);
  setOutcome('failed', message, []);
  $('outcome').dataset.status = 'not run';
  if (focus) $(focus).focus();
  else bringOutcomeIntoView();
}

async function start(runMode) {
  if (activeRun || $('run').disabled) return;
  setBusy(true);
  // A file that changed or vanished since it was picked cannot be read any more.
  const made = await makeJob(runMode).catch((e) => ({ error: `The file could not be read (${e.message}). Choose it again.` }));
  if (made.error) {
    setBusy(false);
    failBeforeRun(made.error, made.focus);
    return;
  }
  const { job, args, notes } = made;
  setOutcome('running', 'Running…', []);
  $('outcome').dataset.status = 'running';
  showProgramSaid(null, null);
  $('output-box').hidden = true;
  $('details').hidden = true;
  $('progress').removeAttribute('value');
  $('progress-text').textContent = '';
  const run = { worker: new Worker(workerUrl), timer: null };
  activeRun = run;
  run.timer = setTimeout(() => { $('progress-box').hidden = false; }, kProgressAfterMs);
  run.worker.onmessage = (event) => {
    if (activeRun !== run) return;
    const message = event.data;
    if (message.type === 'progress') {
      // An empty input reports 0 of 0: nothing to show a fraction of.
      if (message.total > 0) {
        $('progress').value = message.done / message.total;
        $('progress-text').textContent = `${sizeText(message.done)} of ${sizeText(message.total)}`;
      }
    } else {
      finish(message.result, runMode, args, job, notes);
    }
  };
  run.worker.onerror = (event) => {
    if (activeRun !== run) return;
    event.preventDefault();
    finish({ status: null, messages: '', output: [], abort: event.message },
           runMode, args, job, notes);
  };
  const transfer = [];
  if (job.dictionary) transfer.push(job.dictionary.bytes.buffer);
  if (job.input && job.input.bytes) transfer.push(job.input.bytes.buffer);
  const { source, download, inputSize, ...posted } = job;
  run.worker.postMessage(posted, transfer);
}

function cancel() {
  if (!activeRun) return;
  endRun();
  setBusy(false);
  setOutcome('neutral', 'Cancelled: the run was stopped and gave no result.', ['Press the button again to start it anew.']);
  $('outcome').dataset.status = 'cancelled';
  $('run').focus();
}

async function copyAll() {
  const status = $('copy-status');
  try {
    await navigator.clipboard.writeText(copyText);
    status.className = '';
    status.textContent = `Copied all of it to the clipboard (${sizeText(new TextEncoder().encode(copyText).length)}).`;
  } catch (e) {
    status.className = 'failed';
    status.textContent = `The browser did not let the page copy (${e.message}). Download it instead.`;
  }
}

// Kept for as long as the page is open; see warmUp in the worker.
const warmWorker = new Worker(workerUrl);
warmWorker.onerror = (event) => event.preventDefault();
warmWorker.postMessage({ warmUp: true });

$('run').addEventListener('click', () => start(mode()));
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
for (const input of document.querySelectorAll('input[name="mode"]')) input.addEventListener('change', switchMode);
for (const input of document.querySelectorAll('input[name="dictionary"]')) input.addEventListener('change', updateForm);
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
$('copy').addEventListener('click', copyAll);
updateForm();
showChosenFile();
