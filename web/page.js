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
const kCorrectionsShownAtMost = 1000;  // rows of the list of corrected words; -V's messages name every one
// What a phone's browser can hold for one page, about: every output is kept in memory until it is
// downloaded, and a cover text is about ten times the size of its data.
const kHoldAtMost = 1 << 30;
const kHeldPerByte = { encode: 10, decode: 0.25 };
const kDigestWholeAtMost = 256 << 20;  // bytes of a file read whole once more for Web Crypto's digest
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
let boxName = null;        // the name of the result put into the text box, while the box holds it
let boxText = null;
let busy = false;          // a run is being made or goes on
let shownBlob = null;      // the output shown, whose download name the user may change

function mode() { return document.querySelector('input[name="mode"]:checked').value; }
function dictionaryKind() { return document.querySelector('input[name="dictionary"]:checked').value; }

function sizeText(bytes) {
  if (bytes < 1024) return bytes === 1 ? '1 byte' : `${bytes} bytes`;
  if (bytes < 1 << 20) return `${(bytes / 1024).toFixed(1)} KiB`;
  if (bytes < 1 << 30) return `${(bytes / (1 << 20)).toFixed(1)} MiB`;
  return `${(bytes / (1 << 30)).toFixed(1)} GiB`;
}

// A file's name as the browser gives it has no folder; '\\' is a character like any other in a
// name from Linux or a Mac.
const baseName = (name) => (name || '').split('/').pop();

// A name or word from outside the page, laid out on its own whatever its characters.
function isolated(text) {
  const bdi = document.createElement('bdi');
  bdi.textContent = text;
  return bdi;
}

// The name a download gets: the input's own name and stem kept, so that photo.jpg encodes to
// photo.jpg.txt and that decodes back to photo.jpg.
function resultName(runMode, inputName) {
  if (runMode === 'write') return 'words.txt';
  if (runMode === 'encode') return inputName ? `${inputName}.txt` : 'cover.txt';
  if (!inputName) return 'decoded.bin';
  return /.\.txt$/i.test(inputName) ? inputName.slice(0, -4) : `${inputName}.bin`;
}

// Decoded data with no name of its own is named by what its first bytes show it to be.
const kKinds = [
  ['png', [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]], ['jpg', [0xff, 0xd8, 0xff]], ['pdf', [...'%PDF-']],
  ['zip', [...'PK\x03\x04']], ['zip', [...'PK\x05\x06']], ['gif', [...'GIF87a']], ['gif', [...'GIF89a']], ['gz', [0x1f, 0x8b]],
];
function kindOf(head) {
  for (const [kind, magic] of kKinds) {
    const bytes = magic.map((b) => (typeof b === 'string' ? b.charCodeAt(0) : b));
    if (head.length >= bytes.length && bytes.every((b, i) => head[i] === b)) return kind;
  }
  if (head.length === 0) return 'bin';
  try {
    // A character cut at the end of the head is not a fault of the data.
    const text = new TextDecoder('utf-8', { fatal: true }).decode(head, { stream: true });
    return /[\0-\x08\x0b\x0e-\x1f\x7f]/.test(text) ? 'bin' : 'txt';
  } catch (e) {
    return 'bin';
  }
}

// A name the user typed for the download, as a file name: no folder in it, no control character.
// The browser itself changes what the system it saves on cannot take (a '\\' on Windows).
function cleanName(typed) {
  return typed.trim().replace(/[/\0-\x1f\x7f]/g, '_');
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
  // Decoding takes its line breaks from the text, and tells a checked text by itself: the
  // encoder's line length and checks have no say in it.
  $('line-length-label').hidden = !encoding;
  $('checked-box').hidden = !encoding;
  $('strength-label').hidden = !$('checked').checked;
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
      // The name goes with it, for the name of what the text gives in turn.
      boxName = lastResult.known ? lastResult.name : null;
      boxText = lastResult.text;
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
    job.checked = $('checked').checked ? $('strength').value : false;
    if (job.checked) args.push(job.checked === 'default' ? '-C' : `--checks=${job.checked}`);
  }
  args.unshift(runMode === 'encode' ? '-E' : '-D');
  const source = chosenFile || $('text').value;
  // A chosen file goes to the worker as it is, and is read there as the run goes.
  const bytes = chosenFile ? null : await sourceBytes(source);
  const boxNamed = !chosenFile && boxName !== null && source === boxText;
  const ownName = chosenFile ? baseName(chosenFile.name) : boxNamed ? boxName : null;
  job.named = ownName !== null;
  job.download = resultName(runMode, ownName);
  const inputName = commandName(ownName || (runMode === 'encode' ? 'input.txt' : 'cover.txt'), taken);
  const outputName = commandName(job.download, taken);
  // Said once the result's name is known: decoded data with no name is named by its bytes.
  if (!chosenFile) notes.push((output) => ['Here ', isolated(inputName), ' stands for the text in the box, and ',
                                           isolated(output), ' for the result.']);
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

// The program's message, but for the word it starts a failure with ("Disaster!!"), which says
// nothing to a reader of the page; the messages below keep it, exactly as printed.
function showProgramSaid(message, status, note = []) {
  $('program-box').hidden = message === null;
  $('program-message').textContent = (message || '').replace(/^Disaster!! +/gm, '');
  $('program-status').replaceChildren(status === null ? '' : `(exit status ${status})`, ...(note.length ? [' ', ...note] : []));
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
// notes after it ("The text may have been made with another dictionary.", what a word would have
// been read as, the hints on text around the cover text and on a page break).
const kNoteLine = new RegExp('^(The text may have been made with another dictionary\\.|Word ".*" would |' +
  'Words (before|after) the cover text |The text is quoted as in a mail reply|The word holds a form feed|' +
  'Block \\d+ \\(words )');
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

// Where the first word of the text that is these bytes stands, from line fromLine on: its number
// among the words, its line, the words around it, and its place in the text as a string.
function locateWord(text, word, fromLine = 1) {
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
      if (line >= fromLine && same(start, at)) {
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

// Where a word of the text stands, with the words around it marked, and a button that selects it
// in the text box while the box still holds the text that was run.
async function wordPlaceAdvice(shown, job, fromLine = 1) {
  const where = job.inputSize <= kLocateAtMost ? await sourceBytes(job.source).then(
    (bytes) => locateWord(bytes, shownWordBytes(shown), fromLine), () => null) : null;
  if (!where) return { where, advice: [] };
  const mark = document.createElement('mark');
  mark.textContent = shown;
  const context = [where.before.length ? `…${where.before.join(' ')} ` : '', mark,
                   where.after.length ? ` ${where.after.join(' ')}…` : ''];
  const advice = [[`It is ${wordCountText(where.number)} of the text, in line ${where.line.toLocaleString('en')}: `, ...context]];
  if (textBoxHoldsSource(job)) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Show it in the text box';
    button.addEventListener('click', () => {
      $('text').focus();
      $('text').setSelectionRange(where.offset, where.offset + where.length);
    });
    advice.push([button]);
  }
  return { where, advice };
}

function textBoxHoldsSource(job) {
  return typeof job.source === 'string' && job.source === $('text').value && !$('text').disabled;
}

// A word of the list, quoted for the page.
const quotedWord = (word) => isolated(`“${word}”`);

// Why the program did not read a word back with its capitals changed, from its note "Word "X"
// would be "Y" with its case ignored, but ...".
function caseAdvice(text) {
  const would = /^Word "((?:[^"\\]|\\.)*)" would be "((?:[^"\\]|\\.)*)" with its case ignored, but (.*)$/m.exec(text);
  const several = /^Word "(?:[^"\\]|\\.)*" would have matched more than one word when case is ignored: (.*)\.$/m.exec(text);
  if (several) {
    const words = [...several[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]);
    return [['With its capitals ignored it could be any of ', ...words.flatMap((w, i) => [i ? ', ' : '', quotedWord(w)]),
             ': verbit cannot tell which, so it does not guess.']];
  }
  if (!would) return [];
  const meant = quotedWord(would[2]);
  const why = would[3];
  if (/differ only in case/.test(why)) {
    return [['With its capitals ignored it would be ', meant, ', but this dictionary holds words that differ only in ' +
             'capitals, so verbit cannot undo a change of capitals safely.']];
  }
  if (/after a sentence mark/.test(why)) {
    return [['With its capitals ignored it would be ', meant, ', but it follows a full stop, question or exclamation ' +
             'mark, where texts made by verbit capitalise words themselves: this capital came from a change to the word, ' +
             'so verbit does not guess.']];
  }
  if (/not one word inside a line/.test(why)) {
    return [['With its capitals ignored it would be ', meant, ', but mail and editors capitalise whole words, the ' +
             'starts of lines or every word of a line, never one word inside a line: a capital there is more likely a ' +
             'mistyped letter, so verbit does not guess.']];
  }
  return [['With its capitals ignored it would be ', meant, ', but no mail program or editor changes capitals that ' +
           'way, so verbit does not guess.']];
}

// The program's hints on what stands around the cover text, in plain words, and for mail quote
// marks in the text box a button that takes them off.
function aroundAdvice(text, job) {
  const advice = [];
  if (/^The text is quoted as in a mail reply/m.test(text)) {
    const line = ['The text has “>” marks at the start of its lines, as a mail reply quotes it: take them off every ' +
                  'line, or copy the text from the mail it was first sent in.'];
    if (textBoxHoldsSource(job)) {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = 'unquote';
      button.textContent = 'Take the “>” marks off';
      button.addEventListener('click', () => {
        $('text').value = $('text').value.replace(/^(> ?)+/gm, '');
        $('text').focus();
      });
      line.push(' ', button);
    }
    advice.push(line);
  }
  if (/^The word holds a form feed/m.test(text)) {
    advice.push('The text holds a page break, as text copied out of a PDF does, and such a copy can have its lines ' +
                'out of order. Copy it out of the PDF again with a tool that keeps the layout (pdftotext -layout), or ' +
                'ask the sender for the text itself.');
  }
  if (/^Words before the cover text/m.test(text)) {
    advice.push('Words above the text, such as a greeting (“Dear Ann,”), may have been copied with it: take them off, ' +
                'so that the text begins with its own first word.');
  }
  if (/^Words after the cover text/m.test(text)) {
    advice.push('Words below the text, such as a signature (“Cheers, Mary”), may have been copied with it: take them ' +
                'off, so that the text ends with the full stop after its last word.');
  }
  return advice;
}

const kWordPattern = '"((?:[^"\\\\]|\\\\.)*)"';
const kValueRefused = new RegExp(`^Word ${kWordPattern} on line (\\d+) gives a value that no encoder writes`, 'm');
const kCapitalDoubt = new RegExp(`^Word ${kWordPattern} on line (\\d+) was read as ${kWordPattern} for a capital`, 'm');
const kApostropheDoubt = new RegExp(`^Word ${kWordPattern} on line (\\d+) was read as ${kWordPattern}, but ` +
                                    `${kWordPattern} is a word too`, 'm');
const kTryAgain = 'What to try: paste the text exactly as you received it, from its first word to its last; ask the ' +
                  'sender which dictionary they used, and choose the same one under Dictionary.';

// A word that every check passed but one that would take a guess: a capital or a curly apostrophe
// that only this one word of the text needed undone.
async function explainDoubt(doubt, apostrophe, text, job) {
  const [, shown, line, readAs, twin] = doubt;
  const { advice } = await wordPlaceAdvice(shown, job, Number(line));
  const why = apostrophe
    ? ['Read with a straight apostrophe, as ', quotedWord(readAs), ', every word of the text fits; but ', quotedWord(twin),
       ' is a word too, and no other word of the text has a curly apostrophe. Mail and editors that curl apostrophes ' +
       'curl them all, so this one may have been put in by a change to the word.']
    : ['Read as ', quotedWord(readAs), ', without its capital, every word of the text fits; but no other word needed a ' +
       'capital taken off. Mail and editors that capitalise do so on every line or word, so one capital alone is as ' +
       'likely a mistyped letter.'];
  return [`The word “${shown}” may have been changed on the way.`, [why,
    'A wrong guess would give other data without a word of warning, so verbit stops here instead.', ...advice,
    ...aroundAdvice(text, job),
    ['What to try: compare the word with the text as the sender wrote it; if ', quotedWord(readAs),
     ' is right, write it that way in the text and decode again.']]];
}

// A word of the dictionary that no text made with it can hold where it stands.
async function explainValueRefused(refused, count, text, job) {
  const [, shown, line] = refused;
  const { where, advice } = await wordPlaceAdvice(shown, job, Number(line));
  // The decoy is word 1: the words right after it are the first the program reads.
  const early = where !== null && where.number <= 4;
  const many = count && Number(count[1]) > 1 ? Number(count[1]).toLocaleString('en') : null;
  const title = early ? 'The text was most likely made with another dictionary.'
    : many ? `${many} words of the text do not fit where they stand; the first is “${shown}”.`
    : `The word “${shown}” does not fit where it stands.`;
  const said = early
    ? ['Its word ', quotedWord(shown), ', near its start, is in the dictionary chosen here, but no text made with this ' +
       'dictionary can have it there.']
    : ['The word ', quotedWord(shown), ' is in the dictionary, but no text made with this dictionary can have it ' +
       'where it stands: words were swapped, lost, or changed into other words on the way, or the text was made with ' +
       'another dictionary. The text cannot be read from that word on.'];
  return [title, [said, ...advice, ...aroundAdvice(text, job), kTryAgain]];
}

// A checked text that could not be read: another dictionary, which it names; damage past what its
// checks mend, which the messages place by line; a text cut short or made by a later verbit.
function explainCheckedFailure(text, job) {
  const other = /^Checked text in .* was made with dictionary (\S+); this list is (\S+)\.$/m.exec(text);
  if (other) {
    return ['The text was made with another dictionary.', [
      ['It is a checked text, which names its dictionary: it was made with dictionary ', isolated(other[1]),
       ', and the one chosen here is ', isolated(other[2]), ' (verbit’s own word list is 287c85a4).'],
      'What to try: ask the sender which dictionary they used, and choose the same one under Dictionary.']];
  }
  if (/^Checked text in .* is of format version /m.test(text)) {
    return ['The text was made by a later verbit than this page.', [
      'Decode it with the verbit program of the sender’s version or later, or with a newer copy of this page.']];
  }
  const lost = text.match(/^Block \d+ \(words .*\) cannot be corrected\.$/gm) || [];
  return ['The text was changed or cut off beyond what its checks can mend.', [
    'It is a checked text: verbit puts right words changed, lost or added on the way, up to a limit in each part of ' +
    'the text. ' + (lost.length > 0
      ? `${lost.length === 1 ? 'One part' : `${lost.length.toLocaleString('en')} parts`} of it went past that limit: ` +
        'the messages below say where, by line.'
      : 'This one is incomplete, or was changed past that limit.'),
    ...aroundAdvice(text, job),
    'What to try: make sure you have all of it, up to its last word, exactly as you received it; or ask the sender ' +
    'to send it again, perhaps with more checks (“How much it can mend”).']];
}

// A dictionary too small for the checked format, which the page asks for by default: a plain text
// is one button away.
function explainTooSmallForChecks(text) {
  const sizes = /^The checked format needs a dictionary of at least (\d+) words.*\D(\d+)\.$/m.exec(text);
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'encode-plain';
  button.textContent = 'Make a plain text instead';
  button.addEventListener('click', () => {
    $('checked').checked = false;
    updateForm();
    start('encode');
  });
  return ['This dictionary is too small for a checked text.', [
    sizes ? `A checked text needs a dictionary of at least ${Number(sizes[1]).toLocaleString('en')} words; this one has ` +
            `${Number(sizes[2]).toLocaleString('en')}.` : 'The message below says how big it must be.',
    [button, ' (with no checks: it mends nothing on the way), or choose a bigger dictionary under Dictionary.']]];
}

// What a failed run means, from the shape of the program's messages.
async function explainFailure(result, runMode, job) {
  const text = result.messages;
  // The program's own hint: a failure among the first words points at another dictionary.
  const otherDictionary = /^The text may have been made with another dictionary\.$/m.test(text);
  const notFound = /Word "((?:[^"\\]|\\.)*)" not found in dictionary/.exec(text);
  const count = /failed: (\d+) words not found in dictionary/.exec(text);
  const refused = kValueRefused.exec(text);
  const capitalDoubt = kCapitalDoubt.exec(text);
  const apostropheDoubt = kApostropheDoubt.exec(text);
  if (runMode === 'decode' && job.inputSize === 0) {
    return ['There is nothing to decode: the input is empty.',
      ['Paste the words you received into the box, or choose or drop the file that holds them.']];
  }
  if (/^Checked text in /m.test(text)) return explainCheckedFailure(text, job);
  if (/^The checked format needs /m.test(text)) return explainTooSmallForChecks(text);
  if (notFound) {
    const shown = notFound[1];
    const many = count && Number(count[1]) > 1 ? `${Number(count[1]).toLocaleString('en')} words of the text are not in the dictionary; the first is ` : '';
    const title = otherDictionary ? 'The text was most likely made with another dictionary.'
      : many ? `${many}“${shown}”.` : `The word “${shown}” is not in the dictionary.`;
    const advice = [];
    if (otherDictionary) advice.push(['Its word ', quotedWord(shown), ', near its start, is not in the dictionary chosen here.']);
    advice.push(...(await wordPlaceAdvice(shown, job)).advice);
    advice.push(...caseAdvice(text));
    if (result.suggestions && result.suggestions.length > 0) {
      const words = result.suggestions.flatMap((word, i) => [i === 0 ? '' : i === result.suggestions.length - 1 ? ' or ' : ', ',
                                                              quotedWord(word)]);
      advice.push(['If it was mistyped, the nearest words of the dictionary are ', ...words, '.']);
    }
    const around = aroundAdvice(text, job);
    advice.push(...around);
    if (around.length === 0) {
      advice.push(otherDictionary
        ? 'This early in the text, most likely the text was made with another dictionary; or it was changed on the ' +
          'way (a word added, retyped, or “corrected” by a spell checker). The text cannot be read from that word on.'
        : 'The text was changed on the way (a word added, retyped, or “corrected” by a spell checker), or it was made ' +
          'with another dictionary. The text cannot be read from that word on.');
    }
    advice.push(kTryAgain);
    return [title, advice];
  }
  if (refused) return explainValueRefused(refused, /failed: (\d+) words give a value that no encoder writes/.exec(text), text, job);
  if (capitalDoubt || apostropheDoubt) return explainDoubt(capitalDoubt || apostropheDoubt, !capitalDoubt, text, job);
  if (/Damaged or incomplete cover text/.test(text) && otherDictionary) {
    return ['The text was most likely made with another dictionary.', [
      'Every word is in the dictionary chosen here, but already its first words do not read as a text made with it.',
      ...aroundAdvice(text, job),
      'What to try: ask the sender which dictionary they used, and choose the same one under Dictionary; or make ' +
      'sure the text is whole and exactly as you received it.']];
  }
  if (/Damaged or incomplete cover text/.test(text)) {
    return ['The text is incomplete, or was changed on the way.', [
      'Every word is in the dictionary, but together they do not make a whole message: its end is missing, words ' +
      'were lost, added or changed on the way, or it was made with another dictionary.',
      ...aroundAdvice(text, job),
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

const kKindTexts = { png: 'a PNG image', jpg: 'a JPEG image', pdf: 'a PDF document', zip: 'a ZIP archive', gif: 'a GIF image',
                     gz: 'a file compressed with gzip' };

const wordsText = (n) => (n === 1 ? '1 word' : `${n.toLocaleString('en')} words`);

// checks: for an encode, the strength of a checked text, or false; for a decode, null for a plain
// text, or the corrections of a checked one.
function explainSuccess(runMode, size, isText, messages, name, checks) {
  const kind = kKindTexts[/\.(\w+)$/.exec(name || '')?.[1]];
  const warned = messages.includes('Disaster!!');
  const repaired = /^Word ".*" read as ".*"\.$/m.test(messages);
  const corrected = runMode === 'decode' && checks ? checks.length : 0;
  const titles = {
    encode: 'Done: your data is now a text of words.',
    decode: !checks ? 'Done: the words gave back the data.'
      : corrected === 0 ? 'Done: checked' : `Done: checked, ${wordsText(corrected)} corrected`,
    write: 'Done: the dictionary is now a word list.',
  };
  const advice = {
    encode: ['Copy it or download it, and send it as it is. To get the data back, open this page (or the verbit ' +
             'program), choose “Turn words back into data” with the same dictionary, and give it the whole text.'],
    decode: [isText ? `It is a text of ${sizeText(size)}, shown below.`
                    : kind ? `It is ${sizeText(size)} of data that is not text; by its first bytes, ${kind}. Download it to open it.`
                    : `It is ${sizeText(size)} of data that is not text: download it to open it.`],
    write: [`The word list (${sizeText(size)}) is ready to download; use it with “My word list”.`],
  };
  const notes = [];
  if (runMode === 'encode' && checks) {
    notes.push('It is a checked text, in which the receiver’s verbit puts right words changed, lost or added on the ' +
               'way. verbit 1.0.0 and 1.1.0 cannot read it: for them, untick “Make a checked text” under Options.');
  }
  // What the checks found comes first, before what the data is.
  const first = [];
  if (runMode === 'decode' && checks) {
    first.push(corrected === 0
      ? 'It was a checked text, and every check held: this is the very data it was made from.'
      : `${corrected === 1 ? 'One word' : `${wordsText(corrected)}`} had been changed, lost or added on the way, and ` +
        `its checks put ${corrected === 1 ? 'it' : 'them'} right: this is still the very data it was made from. ` +
        'The list of words corrected, below, says where.');
  }
  if (repaired) notes.push('Some words had been changed on the way (spaces, apostrophes or capitals) and were read as they were ' +
                           'written: the messages below say which.');
  if (warned) notes.push('verbit also gave warnings: see the messages below.');
  return [titles[runMode], [...first, ...advice[runMode], ...notes]];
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
// failed: 'stopped' when the run stopped part way, 'guessed' when it read all of the text but
// failed at its end, since one word would have taken a guess; else false.
async function showOutput(blob, blocks, runMode, failed, name) {
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(blob);
  $('download').href = downloadUrl;
  $('download-name').value = name;
  $('download-name').dataset.suggested = name;
  $('download-name').dataset.size = String(blob.size);
  shownBlob = blob;
  $('download-name-note').textContent = failed && blob.size > 0
    ? failed === 'guessed' ? 'The name ends in .partial: the data holds the word that verbit would not guess at.'
      : 'The name ends in .partial: the data stops where the text could no longer be read.' : '';
  nameDownload(name);
  const titles = { encode: 'The text of words', decode: 'The data', write: 'The word list' };
  $('output-title').textContent = titles[runMode] + (failed === 'guessed' ? ', read with a guess: do not trust it'
    : failed ? ', incomplete: only what could be read' : '');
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

// The name the download gets, as typed in "Save it as" (or the one suggested, when that is
// emptied), on the link and in its text.
function nameDownload(typed) {
  const field = $('download-name');
  const name = cleanName(typed) || field.dataset.suggested;
  $('download').download = name;
  $('download').replaceChildren('Download ', isolated(name), ` (${sizeText(Number(field.dataset.size))})`);
}

// The buttons that start a run keep their place in the focus order while one goes on: a
// disabled button would drop the focus to the page's start.
function setBusy(value) {
  busy = value;
  for (const id of ['run', 'write-dictionary']) $(id).setAttribute('aria-disabled', String(value));
}

// The outcome read out by a screen reader once it is there, without moving it.
function announce(title) {
  $('announce').textContent = title;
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

// The name of the output: the one the job gave it, or for decoded data with no name of its own
// the name its first bytes suggest; marked .partial when the run failed part way.
function outputName(job, runMode, blocks, failed) {
  let name = job.download;
  if (runMode === 'decode' && !job.named) name = `decoded.${kindOf(firstBytes(blocks, Math.min(4096, totalSize(blocks))))}`;
  return failed ? `${name}.partial` : name;
}

function totalSize(blocks) { return blocks.reduce((size, block) => size + block.length, 0); }

// The command line, each name in it laid out on its own.
function showCommand(args, notes, output) {
  const parts = ['verbit', ...args].map(quoted);
  $('command').replaceChildren(...parts.flatMap((part, i) => (i === 0 ? [part] : [' ', isolated(part)])));
  const said = notes.flatMap((note, i) => [...(i > 0 ? [' '] : []), ...(typeof note === 'function' ? note(output) : [note])]);
  $('command-note').replaceChildren(...said);
  $('command-note').hidden = notes.length === 0;
}

// The words a checked text's decoder put right, in the order of the text: the line, the word as
// the text had it and the word put in its place (a word missing, or one too many, said so).
function showCorrections(corrections) {
  $('corrections-box').hidden = corrections.length === 0;
  const shown = corrections.slice(0, kCorrectionsShownAtMost);
  $('corrections-title').textContent = `${wordsText(corrections.length)} corrected`;
  $('corrections-body').replaceChildren(...shown.map(({ line, found, corrected }) => {
    const row = document.createElement('tr');
    const cell = (content, missing) => {
      const td = document.createElement('td');
      if (content === '') {
        const em = document.createElement('em');
        em.textContent = missing;
        td.append(em);
      } else {
        td.append(isolated(content));
      }
      row.append(td);
    };
    cell(line.toLocaleString('en'), '');
    cell(found, 'a word missing');
    cell(corrected, 'dropped: one word too many');
    return row;
  }));
  const rest = corrections.length - shown.length;
  $('corrections-note').hidden = rest === 0;
  $('corrections-note').textContent = rest > 0 ? `And ${wordsText(rest)} more: with -V under Options, the messages name every one.` : '';
}

// The fingerprint of the data: its SHA-256's first 16 hex digits, in fours, and the whole of it
// for sha256sum in the details.
function showFingerprint(hex, runMode) {
  $('fingerprint-box').hidden = !hex;
  $('full-fingerprint').hidden = !hex;
  if (!hex) return;
  $('fingerprint').textContent = hex.slice(0, 16).match(/..../g).join(' ');
  $('fingerprint-note').textContent = runMode === 'encode'
    ? 'Tell it to the receiver another way (a call, say): when their page shows the same fingerprint after decoding, ' +
      'they have exactly your data.'
    : 'Compare it with the fingerprint the sender’s page showed when they encoded it: the same one means this is ' +
      'exactly their data; another one means words were changed on the way, even though the text still decoded.';
  $('full-fingerprint').textContent = `The data’s whole SHA-256, as sha256sum prints it: ${hex}`;
}

// "Decode it instead?": the text or file that was just encoded, decoded with the same settings.
function decodeInstead() {
  if (lastResult) lastResult.offered = true;
  document.querySelector('input[name="mode"][value="decode"]').checked = true;
  updateForm();
  start('decode');
}

function coverAdvice(cover) {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'decode-instead';
  button.textContent = 'Decode it';
  button.addEventListener('click', decodeInstead);
  const said = cover.decodes
    ? `What you gave is already a text of words of this dictionary: decoded, it gives ${sizeText(cover.size)} of data. `
    : 'Nearly all the words of what you gave are words of this dictionary, as in a text of words made with it. ';
  return [[`${said}Decode it instead? `, button]];
}

async function finish(result, runMode, args, job, notes, digest = null) {
  endRun();
  if (digest) result.fingerprint = await digest;
  const { messages } = result;
  showMessages(messages, args.includes('-V'));
  const corrections = runMode === 'decode' && result.checked ? result.corrections || [] : [];
  showCorrections(corrections);
  $('details').hidden = false;
  $('details').open = args.includes('-V') || corrections.length > 0;
  const failed = result.abort !== null || result.status !== 0;
  const blocks = result.output;
  const blob = new Blob(blocks, { type: 'application/octet-stream' });
  const shown = blocks.length > 0 || !failed;
  const name = outputName(job, runMode, blocks, failed);
  // The command line names the output as the download does, but for the mark of a partial result.
  if (runMode === 'decode' && !job.named) args[args.length - 1] = quotedName(name.replace(/\.partial$/, ''), args);
  showCommand(args, notes, args[args.length - 1]);
  const guessed = failed && result.abort === null && /^Word ".*" on line \d+ was read as /.test(failureMessage(messages));
  const isText = shown ? await showOutput(blob, blocks, runMode, guessed ? 'guessed' : failed && 'stopped', name) : false;
  if (!shown) $('output-box').hidden = true;
  showFingerprint(failed ? null : result.fingerprint, runMode);
  let explained;
  if (result.abort !== null) {
    explained = ['The run stopped: the browser ran out of memory, or something else stopped it.',
      ['The input may be too big for this browser. Try a smaller file, or use the verbit program on a computer.']];
    showProgramSaid(`the browser said: ${result.abort}`, null);
  } else {
    const failure = failureMessage(messages);
    // The program names the text box's text by the file name the page gave it.
    const boxNote = job.input && typeof job.source === 'string' ? ['Here ', isolated(job.input.name), ' is the text in the box.'] : [];
    showProgramSaid(failed && failure ? failure : null, failed ? result.status : null, boxNote);
    explained = failed ? await explainFailure({ messages, suggestions: result.suggestions }, runMode, job)
                       : explainSuccess(runMode, blob.size, isText, messages, name,
                                        runMode === 'encode' ? job.checked : result.checked ? corrections : null);
    if (!failed && result.cover) explained[1].push(...coverAdvice(result.cover));
  }
  setOutcome(failed ? 'failed' : 'ok', explained[0], explained[1]);
  $('outcome').dataset.status = result.abort !== null ? 'stopped' : String(result.status);
  if (!failed && runMode !== 'write') {
    lastResult = { mode: runMode, blob, name, known: job.named, text: copyText, offered: false };
  }
  // The buttons are free again once the whole result is shown.
  setBusy(false);
  announce(explained[0]);
  bringOutcomeIntoView();
}

// A name for the command line that no other name of the run has taken.
function quotedName(name, args) {
  const taken = args.slice(0, -1);
  return commandName(name, taken);
}

function failBeforeRun(message, focus) {
  $('details').hidden = true;
  $('output-box').hidden = true;
  showProgramSaid(null, null);
  setOutcome('failed', message, []);
  $('outcome').dataset.status = 'not run';
  announce(message);
  if (focus) $(focus).focus();
  else bringOutcomeIntoView();
}

// The fingerprint of the data to encode, made by Web Crypto beside the run (its digest works on
// threads of its own) where the page has it and the data can be read whole once more; else null,
// and the worker makes it after the run.
function digestInput(runMode, job) {
  const subtle = window.crypto && window.crypto.subtle;
  if (!subtle || runMode !== 'encode' || job.inputSize > kDigestWholeAtMost) return null;
  const hex = (digest) => [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  // The digest copies the bytes as it is called, before they are handed over.
  const digest = job.input.bytes ? subtle.digest('SHA-256', job.input.bytes)
                                 : job.input.file.arrayBuffer().then((bytes) => subtle.digest('SHA-256', bytes));
  return digest.then(hex, () => undefined);
}

// A run whose output would not fit in a phone's memory waits for a second word.
function warnBig(runMode, job, held) {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'run-anyway';
  button.textContent = runMode === 'encode' ? 'Encode it anyway' : 'Decode it anyway';
  button.addEventListener('click', () => start(runMode, { big: true }));
  $('details').hidden = true;
  $('output-box').hidden = true;
  showProgramSaid(null, null);
  const title = 'This is a big run: its result may not fit in the memory of a phone.';
  setOutcome('neutral', title, [
    `The ${sizeText(job.inputSize)} you gave ${runMode === 'encode' ? 'make about' : 'give about'} ${sizeText(held)} ` +
    `${runMode === 'encode' ? 'of text' : 'of data'}, and the page ` +
    'holds all of it until you download it. A phone, or a computer with little memory free, may stop the page part way.',
    [button, ' or use the verbit program on a computer, which writes its output as it goes.']]);
  $('outcome').dataset.status = 'not run';
  announce(title);
  bringOutcomeIntoView();
}

async function start(runMode, { big = false } = {}) {
  if (activeRun || busy) return;
  setBusy(true);
  announce('');
  setOutcome('running', 'Running…', []);
  $('outcome').dataset.status = 'running';
  // A file that changed or vanished since it was picked cannot be read any more.
  const made = await makeJob(runMode).catch((e) => ({ error: `The file could not be read (${e.message}). Choose it again.` }));
  if (made.error) {
    setBusy(false);
    failBeforeRun(made.error, made.focus);
    return;
  }
  const { job, args, notes } = made;
  const held = job.inputSize * (kHeldPerByte[runMode] || 0);
  if (held > kHoldAtMost && !big) {
    setBusy(false);
    warnBig(runMode, job, held);
    return;
  }
  showProgramSaid(null, null);
  $('output-box').hidden = true;
  $('details').hidden = true;
  $('progress').removeAttribute('value');
  $('progress-text').textContent = '';
  const run = { worker: new Worker(workerUrl), timer: null };
  activeRun = run;
  run.timer = setTimeout(() => showProgress(), kProgressAfterMs);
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
      finish(message.result, runMode, args, job, notes, run.digest);
    }
  };
  run.worker.onerror = (event) => {
    if (activeRun !== run) return;
    event.preventDefault();
    finish({ status: null, messages: '', output: [], abort: event.message },
           runMode, args, job, notes);
  };
  // Before the input's bytes go to the worker, which takes them.
  run.digest = digestInput(runMode, job);
  job.fingerprinted = run.digest !== null;
  const transfer = [];
  if (job.dictionary) transfer.push(job.dictionary.bytes.buffer);
  if (job.input && job.input.bytes) transfer.push(job.input.bytes.buffer);
  const { source, download, inputSize, named, ...posted } = job;
  run.worker.postMessage(posted, transfer);
}

// Progress and Cancel, once a run takes a while: brought into view (below the button on a phone
// they would start off screen), and the focus, when it was on a button that started the run, moved
// to Cancel.
function showProgress() {
  $('progress-box').hidden = false;
  const from = document.activeElement;
  // A button that started a run from the outcome (Decode it, Encode it anyway) is gone with it.
  if (from === document.body || from === null || from.id === 'run' || from.id === 'write-dictionary') {
    $('cancel').focus({ preventScroll: true });
  }
  const box = $('run-actions').getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) $('run-actions').scrollIntoView({ block: 'nearest', behavior: 'instant' });
}

function cancel() {
  if (!activeRun) return;
  endRun();
  setBusy(false);
  setOutcome('neutral', 'Cancelled: the run was stopped and gave no result.', ['Press the button again to start it anew.']);
  $('outcome').dataset.status = 'cancelled';
  announce('Cancelled: the run was stopped and gave no result.');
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
$('checked').addEventListener('change', updateForm);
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
$('download-name').addEventListener('input', () => {
  nameDownload($('download-name').value);
  // The result offered to the other mode goes under the name it was given.
  if (lastResult && lastResult.blob === shownBlob) {
    lastResult.name = $('download').download;
    lastResult.known = true;
  }
});
updateForm();
showChosenFile();
