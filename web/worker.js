// The page's worker: runs one verbit command line at a time, away from the page, so that a big
// input never freezes it; the page ends the worker to cancel a run.
'use strict';

self.onmessage = async (event) => {
  const job = event.data;
  job.files = job.files || {};
  // The page names the path of verbit's own word list when its command line reads it as a file.
  if (job.builtInWords) job.files[job.builtInWords] = new TextEncoder().encode(kBuiltInWords);
  job.onProgress = (done, total) => self.postMessage({ type: 'progress', done, total });
  let result;
  try {
    result = await runVerbit(createVerbit, job);
  } catch (e) {
    result = { status: null, messages: new Uint8Array(0), output: [], files: {}, abort: String(e) };
  }
  const transfer = result.output.map((chunk) => chunk.buffer);
  for (const bytes of Object.values(result.files)) if (bytes) transfer.push(bytes.buffer);
  self.postMessage({ type: 'done', result }, transfer);
};
