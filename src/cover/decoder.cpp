// Splits the cover text at the delimiters straight out of the input blocks, whatever the length of
// its lines, so a text re-wrapped into one long line decodes the same. Only the first line is
// special: its first word is the decoy and is never looked up.
#include "cover/decoder.h"

#include <cstring>
#include <string>

#include "bits/bit_writer.h"
#include "common/messages.h"
#include "common/streams.h"
#include "cover/delimiters.h"
#include "cover/word_repair.h"
#include "cover/word_run.h"
#include "cover/word_scan.h"
#include "dictionary/word_index.h"
#include "random/generators.h"

namespace {

// After the words of a batch: where the last sentence mark stood, if it stood before one of its
// last few words (a signature below the cover text begins after the text's last full stop).
void note_last_mark(RunState& state, const WordBatch& batch, int decoded) {
  for (int j = decoded - 1; j >= 0 && j >= decoded - kLastWords; --j)
    if (batch.after_mark[j]) {
      state.last_marked_word = state.words_seen + j + 1;
      break;
    }
  state.words_seen += decoded;
}

int decode_batch(RunState& state, TextScan& scan) {
  WordBatch& batch = scan.batch;
  // The texts of all but the last few words were asked for as later words were probed.
  for (int i = batch.count > WordBatch::kTextLag ? batch.count - WordBatch::kTextLag : 0; i < batch.count; ++i)
    prefetch_candidate(state.dictionary->index, batch.probes[i]);
  int status = kStatusOk;
  int i = 0;
  for (; i < batch.count && status == kStatusOk; ++i) {
    int32_t index = find_probed_padded_word(state.dictionary->index, batch.words[i], batch.probes[i]);
    // The line before is kept only for the words that take the slow way.
    if ((index < 0) | state.watch_words) state.previous_line = state.scan_line;
    state.scan_line = batch.lines[i];
    status = decode_found_word(state, batch.words[i], index, batch.after_mark[i]);
  }
  note_last_mark(state, batch, i);
  batch.count = 0;
  return status;
}

int take_word(RunState& state, TextScan& scan, std::string_view word, bool after_mark);

// The decoy is never looked up, but a channel may have put a no-break space or a tab behind it,
// or made a first line of spaces alone: the decoy is the first word of the text that holds more
// than breaking characters, and it ends at the first breaking character that splits.
int take_decoy(RunState& state, TextScan& scan, std::string_view word) {
  if (!state.repairs || !may_hold_breaking_character(word)) {
    scan.decoy_pending = false;
    return kStatusOk;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  bool splits = false;
  size_t at = 0;
  for (size_t length; at < word.size() && (length = breaking_character_at(state, bytes + at, word.size() - at, splits)) > 0;)
    at += length;
  if (at == word.size()) return kStatusOk;  // no word here: the decoy is still to come
  scan.decoy_pending = false;
  while (at < word.size()) {
    size_t length = breaking_character_at(state, bytes + at, word.size() - at, splits);
    if (length > 0 && splits) return take_word(state, scan, word.substr(at + length), false);
    at += length > 0 ? length : 1;
  }
  return kStatusOk;
}

int take_word(RunState& state, TextScan& scan, std::string_view word, bool after_mark) {
  if (scan.decoy_pending) {
    // The decoy's line is where the data words' lines are counted from.
    int64_t line = scan.word_line;
    if (!word.empty() && word[0] == '>') state.quoted_text = true;
    int status = take_decoy(state, scan, word);
    if (!scan.decoy_pending) state.scan_line = line;
    return status;
  }
  if (word.empty()) return kStatusOk;
  WordBatch& batch = scan.batch;
  batch.words[batch.count] = word;
  batch.after_mark[batch.count] = after_mark;
  batch.lines[batch.count] = scan.word_line;
  batch.probes[batch.count++] = probe_word(state.dictionary->index, word);
  // The table entry of a word probed a few words ago has come in by now: ask for its text, so
  // that the text too is in the cache when the batch is decoded.
  if (batch.count > WordBatch::kTextLag) prefetch_candidate(state.dictionary->index, batch.probes[batch.count - 1 - WordBatch::kTextLag]);
  return batch.count == WordBatch::kSize ? decode_batch(state, scan) : kStatusOk;
}

// A word longer than every dictionary word cannot be found, so only enough of it is carried to
// show in its message and to stay too long to match: memory stays flat whatever the text holds.
// A channel's no-break spaces can make one word of a whole line, which the repairs then split, so
// the limit is a long line's length rather than the longest word's.
constexpr size_t kCarriedLineBytes = 64 * 1024;

size_t carried_limit(const RunState& state) {
  return (state.dictionary->longest_word > kCarriedLineBytes ? state.dictionary->longest_word : kCarriedLineBytes) + size_t{1};
}

void carry_part(const RunState& state, TextScan& scan, std::string_view part) {
  size_t limit = carried_limit(state);
  if (scan.carried.size() + part.size() > limit) scan.carried_cut = true;
  if (scan.carried.size() < limit) scan.carried.append(part.substr(0, limit - scan.carried.size()));
}

// A word that ran across blocks lives in the scan's own storage; it is decoded at once, after
// the words before it.
int finish_carried_word(RunState& state, TextScan& scan) {
  scan.in_word = false;
  int status = decode_batch(state, scan);
  // What is carried of a cut word is no word the text holds: it is not repaired into words.
  bool repairs = state.repairs;
  if (scan.carried_cut) state.repairs = false;
  scan.word_line = scan.carried_line;
  if (status == kStatusOk) status = take_word(state, scan, scan.carried, scan.carried_after_mark);
  if (status == kStatusOk) status = decode_batch(state, scan);
  state.repairs = repairs;
  scan.carried.clear();
  scan.carried_cut = false;
  return status;
}

// Once the decoy is behind, the words up to the next zero byte go through the hot loop; the
// general scan below takes the rest: the first line, zero bytes and what they hide, and words cut
// by the block's end.
bool word_run_ready(const TextScan& scan) { return !scan.decoy_pending && !scan.skip_line && !scan.in_word; }

// Scans one block; a word cut by the block's end is carried into the next block.
int scan_block(RunState& state, TextScan& scan, const unsigned char* text, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (word_run_ready(scan)) {
      int status = decode_batch(state, scan);
      if (status != kStatusOk) return status;
      size_t stop = next_zero(text, at, size);
      at = state.threads != 1 ? decode_parallel_run(state, scan, text, at, stop, status)
                              : decode_word_run(state, scan, text, at, stop, status);
      if (status != kStatusOk) return status;
      if (at >= size) break;
    }
    if (scan.skip_line) {
      const void* feed = std::memchr(text + at, '\n', size - at);
      if (feed == nullptr) break;
      at = static_cast<size_t>(static_cast<const unsigned char*>(feed) - text);
      scan.skip_line = false;
    }
    CoverByte kind = kCoverByteClass[text[at]];
    if (kind != CoverByte::Word) {
      if (scan.in_word) {
        int status = finish_carried_word(state, scan);
        if (status != kStatusOk) return status;
      }
      if (kind == CoverByte::LineEnd && (state.repairs ? scan.zero_on_top : !scan.only_line_ends))
        scan.decoy_pending = false;
      if (kind == CoverByte::Zero) {
        scan.skip_line = true;
        scan.zero_on_top = scan.decoy_pending;
      }
      if (text[at] == '\n') scan.line++;
      if (text[at] != '\n' && text[at] != '\r') scan.only_line_ends = false;
      if (text[at] == '.' || text[at] == '?' || text[at] == '!') scan.mark_before = true;
      ++at;
      continue;
    }
    // The block ends in a zero byte that is not part of it, with slack behind, so the search for
    // the word's end needs no bound.
    scan.only_line_ends = false;
    size_t start = at;
    at = word_end(text, at);
    std::string_view part(reinterpret_cast<const char*>(text) + start, at - start);
    bool after_mark = scan.mark_before;
    scan.mark_before = false;
    if (at == size || scan.in_word) {
      if (!scan.in_word) {
        scan.carried_after_mark = after_mark;
        scan.carried_line = scan.line;
      }
      carry_part(state, scan, part);
      scan.in_word = true;
      if (at == size) break;
      int status = finish_carried_word(state, scan);
      if (status != kStatusOk) return status;
      continue;
    }
    scan.word_line = scan.line;
    int status = take_word(state, scan, part, after_mark);
    if (status != kStatusOk) return status;
  }
  return decode_batch(state, scan);
}

bool damaged(const RunState& state) {
  // The encoder always writes a decoy and a count word: a text of fewer words is what is left of one.
  if (state.last_value == -1) return true;
  if (state.bits.bit_position != 0) return true;
  if (state.pending_frame != -1) return state.last_value == 0 || state.last_value > state.bits_per_word;
  return state.last_value > 0;
}

}  // namespace

namespace {

// How far back from the end of what may be scanned in place a byte that ends no word is looked
// for; a longer word goes through the scan's own block.
constexpr size_t kInPlaceSearch = 64 * 1024;

// A word looked up among the first few that is unknown, or gives a value that no encoder writes,
// points at another dictionary more than at damage, which could as well have hit any later word.
constexpr int64_t kEarlyWords = 3;
constexpr const char* kOtherDictionaryNote = "The text may have been made with another dictionary.\n";
// A short first line points at words copied above the cover text (a greeting).
constexpr int64_t kGreetingWords = 2;
constexpr const char* kTextAboveNote =
    "Words before the cover text (a greeting, say) may have been copied with it: take them off, so that the text "
    "begins with its decoy word.\n";
constexpr const char* kTextBelowNote =
    "Words after the cover text (a signature, say) may have been copied with it: take them off, so that the text "
    "ends with the full stop after its last word.\n";
constexpr const char* kMailQuoteNote =
    "The text is quoted as in a mail reply, with \"> \" before its lines: take the marks off first, with "
    "sed -E 's/^(> ?)+//'.\n";
constexpr const char* kFormFeedNote =
    "The word holds a form feed, a page break: text copied out of a PDF by pdftotext in its default mode can have "
    "its lines out of order, so copy it again with pdftotext -layout (or -raw).\n";

void note_doubt(RunState& state) {
  if (state.first_doubt < 0) state.first_doubt = state.words_looked_up;
}

bool doubt_came_early(const RunState& state) { return state.first_doubt >= 1 && state.first_doubt <= kEarlyWords; }

bool at_line_start(const RunState& state) { return state.scan_line != state.previous_line; }

// Among the first data words, the first one on a new line tells how many the decoy's line held.
// A greeting above the cover text makes a short line without a sentence mark at its end; the
// encoder makes a short first line only where a paragraph ends.
void note_first_line(RunState& state, bool after_mark) {
  int64_t before = state.words_looked_up + state.words_after_failure;
  if (state.first_line_words < 0 && before <= kGreetingWords && at_line_start(state))
    state.first_line_words = after_mark ? INT32_MAX : before;
}

void update_watch(RunState& state) {
  state.watch_words = state.failure_waiting || state.repairs_seen.case_run != CaseChange::None ||
                      state.words_looked_up + state.words_after_failure <= kGreetingWords;
}

bool text_above_suspected(const RunState& state) {
  return state.first_line_words >= 0 && state.first_line_words <= kGreetingWords;
}

std::string ambiguity_note(const std::string& shown, const std::vector<std::string>& matches) {
  std::string note = "Word \"" + shown + "\" would have matched more than one word when case is ignored:";
  for (size_t i = 0; i < matches.size(); ++i) note += (i == 0 ? " \"" : ", \"") + printable_word(matches[i]) + "\"";
  return note + ".\n";
}

std::string case_note(const std::string& shown, const std::vector<std::string>& matches) {
  return "Word \"" + shown + "\" would be \"" + printable_word(matches[0]) +
         "\" with its case ignored, but the dictionary holds words that differ only in case (\"" +
         printable_word(matches[1]) + "\", \"" + printable_word(matches[2]) +
         "\"), so a change of case cannot be read back safely.\n";
}

std::string case_refused_note(const std::string& shown, const WordRepair& repair) {
  static const char* const kWhy[] = {
      "but after a sentence mark the encoder writes capitalised words itself, so this capital came from damage",
      "but channels capitalise whole words, line starts or every word of a line, not one word inside a line",
      "but no channel changes case that way"};
  return "Word \"" + shown + "\" would be \"" + printable_word(repair.matches[0]) + "\" with its case ignored, " +
         kWhy[static_cast<int>(repair.refusal)] + ".\n";
}

// What the word and its place tell of text that is no cover text: mail quote marks, a page break.
std::string word_notes(const RunState& state, std::string_view word) {
  std::string notes;
  if (!word.empty() && word[0] == '>' && (at_line_start(state) || state.words_looked_up <= 1)) notes += kMailQuoteNote;
  if (word.find('\f') != std::string_view::npos) notes += kFormFeedNote;
  return notes;
}

// What a failure's message gains from the text around the cover text: a quote mark where the
// decoy should be, words after it, a short first line.
std::string with_notes_around(const RunState& state, std::string message, bool text_below) {
  if (state.quoted_text && message.find(kMailQuoteNote) == std::string::npos) message += kMailQuoteNote;
  if (text_below) message += kTextBelowNote;
  if (text_above_suspected(state)) message += kTextAboveNote;
  return message;
}

// A word that ends the run: without -V the failure waits for the next few words, only counted,
// so that a word among the last ones can be told of words copied after the cover text.
// What the output stream holds is taken aside meanwhile, so that a caller who reads output as
// it comes gets no more than the run would have handed out had it failed at once.
int fail_at_word(RunState& state, std::string message) {
  state.failure_waiting = true;
  state.watch_words = true;
  state.words_after_failure = 0;
  state.waiting_failure = std::move(message);
  if (state.output.used > 0) state.held_output.assign(state.output.block.get(), state.output.used);
  state.output.used = 0;
  return kStatusOk;
}

// The failure that waited ends the run: the output holds again what it held when it began.
int fail_after_waiting(RunState& state, bool text_below) {
  if (!state.held_output.empty()) write_output(state.output, state.held_output.data(), state.held_output.size());
  state.held_output.clear();
  return fail(state, "%s", with_notes_around(state, state.waiting_failure, text_below).c_str());
}

// A signature below the cover text begins after its last full stop (before the count word the
// encoder sets no mark) and ends without one; so does a text cut short after a sentence.
bool text_below_suspected(const RunState& state, bool ends_with_mark) {
  return !ends_with_mark && state.last_marked_word > 0 && state.words_seen - state.last_marked_word < kLastWords;
}

int count_word_after_failure(RunState& state) {
  ++state.words_after_failure;
  if (state.words_after_failure <= kLastWords) return kStatusOk;
  return fail_after_waiting(state, false);
}

int decode_value(RunState& state, int32_t index, std::string_view word);

// A word not found as it stands: read through the repairs, or reported as it always was.
int decode_unfound_word(RunState& state, std::string_view word, bool after_sentence_mark) {
  WordRepair repair;
  repair_word(state, word, WordPlace{after_sentence_mark, at_line_start(state), state.words_looked_up == 0}, repair);
  std::string shown = printable_word(word);
  if (repair.result == RepairResult::Repaired) {
    if (state.verbose) warn(state, "Word \"%s\" read as \"%s\".\n", shown.c_str(), printable_word(repair.read_as).c_str());
    for (int32_t index : repair.indices) {
      state.words_looked_up++;
      int status = decode_value(state, index, word);
      if (status != kStatusOk || state.failure_waiting) return status;
    }
    return kStatusOk;
  }
  state.repairs_seen.case_run = CaseChange::None;
  state.words_looked_up++;
  note_doubt(state);
  if (state.unknown_word_number == 0) {
    state.unknown_word.assign(word);
    state.unknown_word_line = state.scan_line;
    state.unknown_word_number = state.words_looked_up;
  }
  std::string message = "Disaster!!  Word \"" + shown + "\" not found in dictionary.\n";
  if (repair.result == RepairResult::Ambiguous) message += ambiguity_note(shown, repair.matches);
  if (repair.result == RepairResult::CaseUnsafe) message += case_note(shown, repair.matches);
  if (repair.result == RepairResult::CaseRefused) message += case_refused_note(shown, repair);
  message += word_notes(state, word);
  if (!state.verbose) {
    if (repair.result == RepairResult::NotFound && doubt_came_early(state)) message += kOtherDictionaryNote;
    return fail_at_word(state, std::move(message));
  }
  warn(state, "%s", message.c_str());
  state.unknown_words++;
  return decode_value(state, 0, {});
}

}  // namespace

namespace {

// A word not found, or one that is watched (see watch_words).
[[gnu::cold, gnu::noinline]] int decode_watched_word(RunState& state, std::string_view word, int32_t index,
                                                     bool after_sentence_mark) {
  note_first_line(state, after_sentence_mark);
  if (state.failure_waiting) return count_word_after_failure(state);
  int status;
  if (index < 0) {
    status = decode_unfound_word(state, word, after_sentence_mark);
  } else {
    state.words_looked_up++;
    note_found_word(state, word);
    status = decode_value(state, index, word);
  }
  update_watch(state);
  return status;
}

}  // namespace

int decode_found_word(RunState& state, std::string_view word, int32_t index, bool after_sentence_mark) {
  if ((index < 0) | state.watch_words) [[unlikely]] return decode_watched_word(state, word, index, after_sentence_mark);
  state.words_looked_up++;
  return decode_value(state, index, word);
}

namespace {

// The encoder only writes values below 2 ^ bits_per_word: a word that gives more was not its.
// Without -V the run ends there; with -V it is shown and its low bits are taken, as before.
[[gnu::cold, gnu::noinline]] int refuse_unwritten_value(RunState& state, std::string_view word) {
  // An unknown word taken as index 0 under -V has been reported already.
  if (word.empty()) return kStatusOk;
  note_doubt(state);
  std::string message = "Word \"" + printable_word(word) + "\" on line " + std::to_string(state.scan_line) +
                        " gives a value that no encoder writes: the text was changed, or made with another dictionary.\n";
  if (state.verbose) {
    warn(state, "%s", message.c_str());
    state.unwritten_values++;
    return kStatusOk;
  }
  return fail_at_word(state, std::move(message));
}

int decode_value(RunState& state, int32_t index, std::string_view word) {
  // One keystream value per word looked up, found or not, keeps the keystream in step. Adding a
  // multiple of word_count above any keystream value keeps the difference positive.
  uint32_t shifted = static_cast<uint32_t>(index) + state.word_modulus.lift - static_cast<uint32_t>(keystream_next(state));
  int32_t value = static_cast<int32_t>(remainder_of(shifted, state.word_modulus));
  if ((value >> state.bits_per_word) != 0) [[unlikely]] {
    int status = refuse_unwritten_value(state, word);
    if (status != kStatusOk || state.failure_waiting) return status;
  }
  if (state.pending_frame != -1) write_frame(state, state.pending_frame);
  state.pending_frame = state.last_value;
  state.last_value = value;
  return kStatusOk;
}

// The end of the text: the top count-value bits of the last data word, then the checks.
// ends_with_mark: a full stop, question or exclamation mark follows the last word, as the
// encoder writes one there.
int finish_decoding(RunState& state, bool ends_with_mark) {
  if (state.failure_waiting) return fail_after_waiting(state, text_below_suspected(state, ends_with_mark));
  if (state.pending_frame != -1 && state.last_value != -1) {
    if (state.verbose) warn(state, "%d bits of data in last %d bit frame.\n", state.last_value, state.bits_per_word);
    write_bits(state, state.pending_frame, state.last_value);
  }
  if (state.verbose)
    warn(state, "Input:  %lld bits, %lld bytes.\n", static_cast<long long>(state.bits.bit_count),
         static_cast<long long>(state.bits.byte_count));
  // With -V every unknown word has been shown and taken as index 0, so the data is known to be wrong.
  std::string note = with_notes_around(state, doubt_came_early(state) ? kOtherDictionaryNote : "", false);
  if (state.unknown_words > 0)
    return fail(state, "Decoding of %s failed: %lld words not found in dictionary.\n%s", input_label(state.input).c_str(),
                static_cast<long long>(state.unknown_words), note.c_str());
  if (state.unwritten_values > 0)
    return fail(state, "Decoding of %s failed: %lld words give a value that no encoder writes.\n%s",
                input_label(state.input).c_str(), static_cast<long long>(state.unwritten_values), note.c_str());
  if (damaged(state)) {
    note = with_notes_around(state, doubt_came_early(state) ? kOtherDictionaryNote : "", text_below_suspected(state, ends_with_mark));
    return fail(state, "Damaged or incomplete cover text in %s.\n%s", input_label(state.input).c_str(), note.c_str());
  }
  std::string doubt = unconfirmed_repair_message(state);
  if (!doubt.empty()) return fail(state, "%s", with_notes_around(state, doubt, false).c_str());
  return kStatusOk;
}

}  // namespace

void start_decoder(RunState& state, TextScan& scan) {
  // Room behind the longest carried word, as the input block has, for the eight-byte compare.
  scan.carried.reserve(carried_limit(state) + kStreamSlack);
}

int decode_fed(RunState& state, TextScan& scan) {
  InputStream& in = state.input;
  int status = scan_block(state, scan, in.block.get() + in.position, in.size - in.position);
  in.position = in.size;
  if (status != kStatusOk) return status;
  if (state.output.error != 0)
    return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  return kStatusOk;
}

size_t wide_block_bytes(const RunState& state) {
  return kParallelBlockBytes * static_cast<size_t>(resolve_thread_count(state.threads));
}

namespace {

// Where the caller's bytes can be scanned in place up to: a byte that ends no word, at or before
// limit and after from, so that the scan never runs past it; 0 when none stands near enough.
size_t in_place_end(const unsigned char* bytes, size_t from, size_t limit) {
  size_t lowest = limit - from > kInPlaceSearch ? limit - kInPlaceSearch : from + 1;
  for (size_t at = limit; at >= lowest; --at)
    if (kCoverByteClass[bytes[at]] != CoverByte::Word) return at;
  return 0;
}

}  // namespace

int decode_bytes(RunState& state, TextScan& scan, const unsigned char* bytes, size_t size) {
  // The scan reads up to kStreamSlack bytes past the end it is given and needs a byte there that
  // ends no word; the caller's bytes have both, but for their last few, so all but those are
  // scanned where they stand, a block at a time, with no copy. Blocks may end anywhere: a word
  // cut by one is carried into the next, as when the input comes in reads.
  size_t capacity = wide_block_bytes(state);
  while (size > kStreamSlack + 1) {
    size_t limit = size - kStreamSlack - 1;
    if (limit > capacity) limit = capacity;
    size_t end = in_place_end(bytes, 0, limit);
    if (end == 0) break;
    int status = scan_block(state, scan, bytes, end);
    if (status != kStatusOk) return status;
    if (state.output.error != 0)
      return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
    bytes += end;
    size -= end;
  }
  // The rest through the scan's own block, as large as it asks for, up to a block for every thread;
  // one byte more for the zero that ends what the block holds, and slack behind it, zeroed, so
  // that what the scan reads past the zero is never uninitialised memory.
  if (size == 0) return kStatusOk;
  size_t wanted = size < capacity ? size : capacity;
  if (!scan.wide_block || scan.wide_size < wanted) {
    scan.wide_block.reset(new unsigned char[wanted + 1 + kStreamSlack]);
    std::memset(scan.wide_block.get() + wanted, 0, 1 + kStreamSlack);
    scan.wide_size = wanted;
  }
  capacity = scan.wide_size;
  while (size > 0) {
    size_t part = size < capacity ? size : capacity;
    std::memcpy(scan.wide_block.get(), bytes, part);
    scan.wide_block[part] = 0;
    int status = scan_block(state, scan, scan.wide_block.get(), part);
    if (status != kStatusOk) return status;
    if (state.output.error != 0)
      return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
    bytes += part;
    size -= part;
  }
  return kStatusOk;
}

int finish_decoder(RunState& state, TextScan& scan) {
  if (scan.in_word) {
    int status = finish_carried_word(state, scan);
    if (status != kStatusOk) return status;
  }
  return finish_decoding(state, scan.mark_before);
}

int run_decoder(RunState& state) {
  TextScan scan;
  start_decoder(state, scan);
  InputStream& in = state.input;
  while (refill_input(in)) {
    int status = decode_fed(state, scan);
    if (status != kStatusOk) return status;
  }
  if (in.error != 0) return fail(state, "Cannot read %s: %s\n", input_label(in).c_str(), reason_text(in.error));
  return finish_decoder(state, scan);
}
