// The page's worker: runs one verbit command line at a time, away from the page, so that a big
// input never freezes it; the page ends the worker to cancel a run.
'use strict';

// A worker started with the page runs one small encode and its decode, and then keeps that
// instance. The browser compiles the hot functions of the WebAssembly better once they have run
// a while, and shares that code with every later instance of the same module while one lives:
// the first real run is then as fast as a second one would be.
async function warmUp() {
  const data = new Uint8Array(1 << 20);
  let state = 1;
  for (let i = 0; i < data.length; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    data[i] = state >>> 24;
  }
  const cover = await runVerbit(createVerbit, {
    args: ['-E', 'in', 'out'], clock: 0, input: { path: 'in', bytes: data }, output: { path: 'out' },
  });
  await runVerbit(createVerbit, {
    args: ['-D', 'in', 'out'], clock: 0, input: { path: 'in', bytes: concatBytes(cover.output) },
    output: { path: 'out' }, keepInstance: (instance) => { self.keptInstance = instance; },
  });
}

self.onmessage = async (event) => {
  const job = event.data;
  if (job.warmUp) {
    await warmUp().catch(() => {});
    return;
  }
  job.files = job.files || {};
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
