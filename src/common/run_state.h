// The one record of settings and run state that every subsystem works on.
// Each group of fields belongs to one subsystem; all defaults are in place when a RunState is made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/large_block.h"
#include "common/line_buffer.h"
#include "common/streams.h"
#include "common/word_modulus.h"
#include "random/keystream_seed.h"

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailure = 2;

// A dictionary word: its zero-terminated text, where it stands in the dictionary text or in the
// word store, and its length.
struct WordEntry {
  const char* text;
  uint32_t length;
};

// verbit's own word list, built into the program with its lookup table, both made when verbit was
// built. Word i is the text from starts[i] to starts[i + 1] - 1, where its line feed stands; the
// text is the list file's bytes followed by 16 zero bytes, so a word can be copied in 16-byte steps.

struct BuiltinWords {
  const char* text;
  uint32_t size;  // bytes of the list file
  const uint32_t* starts;
  int32_t count;
  const uint64_t* lookup;  // open addressing from the check, linear probing; see pack_builtin_entry
  uint32_t lookup_size;              // a power of two
  uint32_t longest;                  // bytes of the longest word
};

// Word copies live in large blocks that are never freed; each copy is zero-terminated and
// a block keeps slack behind its last copy so that a word can be copied in 16-byte steps.
struct WordStore {
  std::vector<std::unique_ptr<char[]>> blocks;
  char* next = nullptr;
  size_t room = 0;
};

struct WordList {
  std::vector<WordEntry, LargeAllocator<WordEntry>> entries;
  const BuiltinWords* builtin = nullptr;  // set: the words are the built-in list's, entries is empty
  int32_t capacity = 26000;  // grows by 1000 entries at a time, as -V tells
};

struct IndexEntry {
  const char* text;
  uint32_t check;  // a second hash of the text, so that most comparisons never touch the text
  int32_t index;
};

// One of the 997 slots of the index: its entries in the order the words were entered.
struct IndexBucket {
  int32_t count = 0;
  int32_t capacity = 0;  // 0: the slot is empty
  std::vector<IndexEntry> entries;
};

// The first entry of each distinct text, in one open-addressing table whose probes start from the
// word's second hash: a lookup touches one or two table entries and one text, where walking a
// slot of a 100000-word list would compare some 100 words.
struct LookupEntry {
  const char* text;  // nullptr: free
  uint32_t check;
  int32_t index;
};

inline constexpr int kIndexSlots = 997;

struct WordIndex {
  // The slots serve the dictionary checks of -V, which count a word's earlier equal entries; a run
  // without them only looks words up, so it leaves the slots empty and is spared their cost.
  bool keep_slots = true;
  std::vector<IndexBucket> slots;  // kIndexSlots once build_dictionary has started
  LargeBlock lookup_block;
  LookupEntry* lookup = nullptr;
  size_t lookup_size = 0;
  size_t lookup_mask = 0;
  size_t distinct = 0;
  const BuiltinWords* builtin = nullptr;  // set: lookups read the built-in table, the rest is empty
};

// Where the word-list line rule stops giving one word per file line: from word `index` on, word
// i stands on file line i + line - index (until the next shift).
struct LineShift {
  int64_t index;
  int64_t line;
};

// The dictionary file, read whole, and where the word reader stands in it. Most words stay where
// they stand in the file, ended by a zero written over the byte behind them; the block keeps
// slack behind the text so that a word can be copied out in 16-byte steps.
struct DictionaryReader {
  LargeBlock text;
  size_t size = 0;
  size_t next_line = 0;     // where the next line read starts
  bool need_line = true;
  size_t line_end = 0;      // end of the text of the current line (at its first zero byte)
  size_t scan_position = 0; // text mode: where the search for the next word resumes
  bool judged = false;      // text mode: the file's encoding has been judged
  bool utf8_text = false;   // text mode: the file is read as UTF-8, not byte by byte as Latin-1
  LineScanner scanner;
  int error = 0;            // errno of a failed read of the dictionary text
  // The word-list line rule's count of file lines, so that a message can name a word's line.
  int64_t words_read = 0;
  std::vector<LineShift> line_shifts;
};

// A word as the reader hands it out. in_place: the byte behind it is part of the same line read
// and no longer needed, so the word can be ended there rather than copied.
struct DictionaryWord {
  std::string_view text;
  bool in_place;
};

// The bit fields and counters; a run uses them either to read frames (encoding) or to write
// them (decoding), never both.
struct BitFields {
  uint64_t bit_buffer = 0;
  int32_t bit_position = 0;
  bool end_of_input = false;
  int64_t bit_count = 0;
  int64_t byte_count = 0;
  int32_t last_frame_bits = 0;
};

// A dictionary word by its text with case folded, for reading a word whose case a channel changed.
struct FoldedWord {
  std::string folded;
  std::string_view text;
  int32_t index;
};

// What the decoder uses to read a word that a channel changed: facts of the dictionary, made once
// for all the runs that share it. Nothing of it is made before a word is not found as it stands
// (or the decoy holds a tab or a character beyond ASCII), so a text that needs no repair decodes
// as it always has; once_flags make each part once, whichever run needs it first.
struct ChannelRepairs {
  std::once_flag survey_once;
  bool surveyed = false;         // held_characters and composed_words are known
  uint32_t held_characters = 0;  // the breaking characters and curly apostrophes dictionary words hold
  bool composed_words = true;    // every dictionary word is in normalisation form C
  std::once_flag fold_once;
  bool folded = false;           // folded_words and case_twins are made
  std::vector<FoldedWord> folded_words;  // sorted by folded text
  std::vector<std::string> case_twins;   // two dictionary words that differ only in case, if any
};

// Whether a dictionary lets every cover text made from it decode, judged once on first need.
struct EncodingAcceptance {
  std::once_flag judge_once;
  int status = 0;
  std::string failure;
};

// A loaded dictionary: filled by one loading run, then only read, by any number of runs in any
// number of threads (the repairs' facts are made once, under their once_flags).
struct Dictionary {
  std::string name;  // as messages name it (before escaping)
  bool builtin = false;  // verbit's own list, built in
  bool loaded = false;   // read and checked: memory that runs out now is the data's
  bool prose = false;    // read as prose (-T)
  bool has_index = false;  // can decode
  bool has_words = false;  // can encode
  WordStore store;
  WordList word_list;
  int32_t word_count = 0;
  uint32_t longest_word = 0;  // bytes of the longest word the index holds
  int32_t bits_per_word = 1;
  WordModulus word_modulus{0, 0, 0};  // remainders modulo word_count, once it is fixed
  DictionaryReader reader;
  WordIndex index;
  ChannelRepairs repairs;
  EncodingAcceptance acceptance;
  // The checked format's name for the dictionary, hashed once on first need.
  std::once_flag identity_once;
  uint32_t identity = 0;
  // Whether one of its words holds the checked format's marker as a word of a text: its plain
  // texts are then never taken for checked ones. Found once, on first need.
  std::once_flag marker_once;
  bool holds_marker = false;
};

// The change of case a word of the text needed to be found: none, its first letter alone (or its
// one letter) made a capital, or all its letters capitals.
enum class CaseChange : uint8_t { None, FirstCapital, Capitals };

// What the repairs have seen of the text being decoded, for the steps that a single word cannot
// settle: a run of words in Title Case or capitals, and a curly apostrophe that could be damage.
struct RepairsSeen {
  CaseChange case_run = CaseChange::None;  // the change the words since the last one in plain case needed
  int64_t curly_words = 0;  // words read with a curly apostrophe inside them taken as '
  // The first word read so whose form without the apostrophe is a dictionary word too: it stands
  // only if another word of the text shows that the channel curls apostrophes.
  std::string doubtful_word, doubtful_read_as, doubtful_twin;
  int64_t doubtful_line = 0;
  // Words read with their first letter made a capital; the first of them, when it began a line
  // or was the first data word and no other came before, stands only if another follows: damage
  // makes one capital, a channel that capitalises line starts or words makes many. A lone capital
  // (a word of one letter) is all capitals as well, so a word read from capitals bears it out too.
  int64_t first_capitals = 0;
  int64_t capital_words = 0;  // words read from capitals, of two letters or more
  std::string lone_capital_word, lone_capital_read_as;
  int64_t lone_capital_line = 0;
  bool lone_capital_first_word = false;  // it was the first data word, not (only) a line start
  bool lone_capital_one_letter = false;  // its one letter that has a case was the capital
};

// A message callback: one or more whole lines.
using MessageFn = void (*)(void* context, const char* text);

struct RunState {
  // Settings of the run: the command line's options, or a library caller's.
  int verbose = 0;
  int32_t line_length = 65;
  const char* dictionary_name = nullptr;  // the built-in list's name unless -F or -T names a file
  InputStream input;
  OutputStream output;
  MessageFn message = nullptr;  // where warnings and statistics go; unset: nowhere
  void* message_context = nullptr;
  std::string failure;      // the one message of a failed run: the driver prints it, the library
                            // hands it out as its error's message

  // The dictionary the run reads (and, for the run that loads it, fills). The hot loops read the
  // copies of bits_per_word and word_modulus kept here, which attach_dictionary makes.
  Dictionary* dictionary = nullptr;
  bool dictionary_loaded = false;  // read and checked: memory that runs out now is the data's
  int32_t bits_per_word = 1;
  WordModulus word_modulus{0, 0, 0};

  BitFields bits;

  // The two pseudo-random sequences.
  uint32_t keystream_state = kKeystreamSeed;
  uint32_t style_state = 11821;
  char punctuation_text[2] = {'.', '\0'};

  // The decoder's two held values.
  int32_t pending_frame = -1;
  int32_t last_value = -1;
  int64_t unknown_words = 0;  // words not found while -V let decoding go on

  // Kept last, so that the fields the word loops use keep their places.
  bool builtin_dictionary = false;       // the dictionary is verbit's own list, built in
  unsigned closed_standard_streams = 0;  // bit d: descriptor d was closed when verbit started
  int64_t words_looked_up = 0;
  int64_t first_doubt = -1;  // the number of the first word looked up that was not found or gave a
                             // value no encoder writes: a sign of another dictionary when it comes early
  bool repairs = true;  // off: words are only ever looked up as they stand
  // The first word not found: its bytes, its line in the text and its number among the words
  // after the decoy (0 while none).
  std::string unknown_word;
  int64_t unknown_word_line = 0;
  int64_t unknown_word_number = 0;
  int64_t scan_line = 1;  // the line of the word being decoded
  int64_t previous_line = 1;  // the line of the word before it (the decoy's, before the first)
  // The next word takes the slow way: it is among the first data words, a failure waits, or a run
  // of words in Title Case or capitals is on.
  bool watch_words = true;
  int64_t first_line_words = -1;  // data words on the decoy's line, once a later line is reached
  int64_t unwritten_values = 0;  // words giving a value no encoder writes while -V let decoding go on
  // A failure at an unknown word waits a few words, to tell whether the word stands among the
  // last ones of the text (a signature below it): the words after it are only counted.
  bool failure_waiting = false;
  std::string waiting_failure;
  std::string held_output;  // what the output stream held when the failure began to wait
  int64_t words_after_failure = 0;
  int64_t words_seen = 0;        // words of the text after the decoy, decoded or counted
  int64_t last_marked_word = 0;  // the number among them of the last word a sentence mark stood
                                 // before, where it was among the last few of its batch
  bool quoted_text = false;      // the decoy's place holds a mail quote mark ('>')
  RepairsSeen repairs_seen;
  int threads = 1;  // decoding: threads for long runs of words; 0: one a core
};

// The run reads this dictionary from now on, with the copies of its hot fields.
inline void attach_dictionary(RunState& state, Dictionary& dictionary) {
  state.dictionary = &dictionary;
  state.bits_per_word = dictionary.bits_per_word;
  state.word_modulus = dictionary.word_modulus;
}
