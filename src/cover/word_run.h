// The decoder's hot loop: a run of words between two zero bytes, once the decoy is behind, decoded
// with the keystream, the held values and the bit buffer kept in registers.
#pragma once

#include <cstddef>

#include "common/run_state.h"
#include "cover/decoder.h"

// Decodes the words of text[at, stop), stop being the first zero byte at or after at (the block
// ends in one). Returns where it stopped: stop, or the start of the word that stop ends, which the
// caller takes, since it may run on into the next block. The scan's line and sentence mark are
// brought up to that place. A word not found as it stands, or one that gives a value no encoder
// writes, goes through decode_found_word with the run state brought up to date, so it is read,
// reported and counted exactly as a word of the general scan; status is its failure, if any.
size_t decode_word_run(RunState& state, TextScan& scan, const unsigned char* text, size_t at, size_t stop, int& status);

// The place of the first zero byte at or after at; text[size] is one.
size_t next_zero(const unsigned char* text, size_t at, size_t size);
