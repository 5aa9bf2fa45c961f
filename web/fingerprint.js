// SHA-256 over data given in pieces, for the fingerprint the page shows after a run. It is done
// here in plain script, in the worker, so that it needs no Web Crypto (missing from a page served
// over plain http) and never holds a whole big file at once.
'use strict';

const kSha256Rounds = new Int32Array([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
  0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
  0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
  0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
]);

// { state, block (the 64 bytes being filled), filled, length }: fed by sha256Update.
function sha256Start() {
  return {
    state: new Int32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]),
    block: new Uint8Array(64), filled: 0, length: 0, schedule: new Int32Array(64),
  };
}

function sha256Block(hash, bytes, at) {
  const w = hash.schedule;
  for (let i = 0; i < 16; i++, at += 4) w[i] = (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
  for (let i = 16; i < 64; i++) {
    const x = w[i - 15];
    const y = w[i - 2];
    const s0 = ((x >>> 7) | (x << 25)) ^ ((x >>> 18) | (x << 14)) ^ (x >>> 3);
    const s1 = ((y >>> 17) | (y << 15)) ^ ((y >>> 19) | (y << 13)) ^ (y >>> 10);
    w[i] = (w[i - 16] + s0 + w[i - 7] + s1) | 0;
  }
  const s = hash.state;
  let a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
  for (let i = 0; i < 64; i++) {
    const t1 = (h + (((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7))) +
                ((e & f) ^ (~e & g)) + kSha256Rounds[i] + w[i]) | 0;
    const t2 = ((((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10))) +
                ((a & b) ^ (a & c) ^ (b & c))) | 0;
    h = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
  }
  s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
}

function sha256Update(hash, bytes) {
  let at = 0;
  hash.length += bytes.length;
  if (hash.filled > 0) {
    const take = Math.min(64 - hash.filled, bytes.length);
    hash.block.set(bytes.subarray(0, take), hash.filled);
    hash.filled += take;
    at = take;
    if (hash.filled < 64) return;
    sha256Block(hash, hash.block, 0);
    hash.filled = 0;
  }
  for (; at + 64 <= bytes.length; at += 64) sha256Block(hash, bytes, at);
  hash.block.set(bytes.subarray(at), 0);
  hash.filled = bytes.length - at;
}

// The digest as 64 lowercase hex digits, as sha256sum prints it.
function sha256Hex(hash) {
  const bits = hash.length * 8;
  const tail = new Uint8Array(hash.filled < 56 ? 64 - hash.filled : 128 - hash.filled);
  tail[0] = 0x80;
  // The length in bits, big-endian in the last 8 bytes; a double holds it exactly below 2^53.
  for (let i = 0, rest = bits; i < 8; i++, rest = Math.floor(rest / 256)) tail[tail.length - 1 - i] = rest % 256;
  sha256Update(hash, tail);
  return [...hash.state].map((word) => (word >>> 0).toString(16).padStart(8, '0')).join('');
}
