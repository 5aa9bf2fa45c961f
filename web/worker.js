// The page's worker: runs one verbit job at a time, away from the page, so that a big input never
// freezes it; the page ends the worker to cancel a run. The npm package verbit (as verbitReady,
// which gives its exports once its WebAssembly is ready) and run.mjs come before this text in the
// same script.
'use strict';

// A worker started with the page runs one small encode and its decode, and then lives on. The
// browser compiles the hot functions of the WebAssembly better once they have run a while, and
// shares that code with every later instance of the same module while one lives: the first real
// run is then as fast as a second one would be.
function warmUp(verbit) {
  const data = new Uint8Array(1 << 20);
  let state = 1;
  for (let i = 0; i < data.length; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    data[i] = state >>> 24;
  }
  const cover = runJob(verbit, { mode: 'encode', clock: 0, input: { name: 'in', bytes: data }, outputName: 'out' });
  runJob(verbit, { mode: 'decode', clock: 0, input: { name: 'in', bytes: joinBlocks(cover.output) }, outputName: 'out' });
}

// Set at once: a message that came before the WebAssembly is ready waits for it here.
self.onmessage = async (event) => {
  const job = event.data;
  let result;
  try {
    const verbit = await verbitReady;
    if (job.warmUp) {
      warmUp(verbit);
      return;
    }
    job.onProgress = (done, total) => self.postMessage({ type: 'progress', done, total });
    result = runJob(verbit, job);
  } catch (e) {
    if (job.warmUp) return;  // only a head start
    result = { status: null, messages: '', output: [], abort: String(e && e.message ? e.message : e) };
  }
  self.postMessage({ type: 'done', result }, result.output.map((block) => block.buffer));
};
