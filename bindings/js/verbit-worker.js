// verbit-worker.js: the worker behind async.js: loads its dictionary once, then runs each call it
// is posted and posts back the result, or the failure's facts.
import * as verbit from './verbit.js';

const inNode = typeof process === 'object' && !!(process.versions && process.versions.node);
const threads = 'node:worker_threads';  // through a variable, so that a bundler for browsers leaves it alone
const port = inNode ? (await import(threads)).parentPort : self;
const post = (message, transfer) => port.postMessage(message, transfer);
let dictionary = null;
// A dictionary that would not load fails every call, rather than let them use another.
let loadFailure = null;

function failureFacts(e) {
  if (e instanceof verbit.VerbitError) {
    const { code, message, word, wordBytes, line, position, system, partial } = e;
    return { kind: 'VerbitError', code, message, facts: { word, wordBytes, line, position, system, partial } };
  }
  return { kind: e instanceof TypeError ? 'TypeError' : 'Error', message: String(e && e.message ? e.message : e) };
}

// The corrections of a decode, posted back with its result or its failure, when the caller
// listens for them: onCorrection is then the word async.js sends in place of its function.
function collecting(options, heard) {
  if (!options || options.onCorrection !== 'verbit:collect') return options;
  return { ...options, onCorrection: (correction) => heard.push({ ...correction }) };
}

async function run({ id, name, input, options, dictionary: given }) {
  const corrections = [];
  try {
    await verbit.init();
    if (name === 'load') {
      try {
        if (given) dictionary = new verbit.Dictionary(given.bytes, { prose: given.prose, name: given.name });
      } catch (e) {
        loadFailure = e;
      }
      return;
    }
    if (loadFailure !== null) throw loadFailure;
    const result = verbit[name](input, { ...collecting(options, corrections), dictionary });
    post({ id, result, corrections }, typeof result === 'string' ? [] : [result.buffer]);
  } catch (e) {
    post({ id, error: failureFacts(e), corrections });
  }
}

if (inNode) port.on('message', run);
else port.onmessage = (event) => run(event.data);
