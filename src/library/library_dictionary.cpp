// Loading a dictionary as the command line loads one for its mode: the built-in tables for a plain
// run, the list read as a file with -V, the fast word-list loader when only encoding is asked for,
// the full loader otherwise. A loaded dictionary is never changed but for the repairs' facts.
#include "library/library_dictionary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/messages.h"
#include "dictionary/builtin_words.h"
#include "dictionary/decodable_words.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/dictionary_file.h"
#include "dictionary/word_list.h"
#include "library/library_options.h"

namespace {

// Flags outside this set are refused by known_flags, so a new load flag has to be added here
// before any load takes it.
constexpr unsigned kKnownFlags = VERBIT_PROSE | VERBIT_ENCODE_ONLY | VERBIT_DECODE_ONLY;

verbit_dictionary& builtin_record() {
  // Constant data behind a record made once: the tables were made when verbit was built.
  static verbit_dictionary* record = [] {
    // A local static is initialised once even when several threads arrive together, and the others
    // wait for it. If this block throws, the next call runs it again.
    auto* made = new verbit_dictionary;
    // Callers all get the same pointer to this record, so verbit_dictionary_free must be able to
    // tell it apart and leave it alone.
    made->shared_builtin = true;
    made->dictionary.name = kBuiltinDictionaryName;
    RunState state;
    state.dictionary = &made->dictionary;
    use_builtin_words(state);
    // This record goes through neither build_from_text nor end_load, so the facts they would set
    // are set by hand. With both words and index present it passes the first check of either
    // accept function.
    made->dictionary.loaded = true;
    made->dictionary.has_words = true;
    made->dictionary.has_index = true;
    return made;
  }();
  return *record;
}

// The loader's failures by their kind: memory, reading, or what the dictionary holds.
verbit_status load_failure_code(const std::string& message) {
  // rfind from position 0 matches only at the start of the message. The loaders' wording therefore
  // decides the status: a failed open whose text no longer began with "Cannot open" would come out
  // as VERBIT_ERROR_DICTIONARY.
  if (message.rfind("Cannot allocate memory", 0) == 0) return VERBIT_ERROR_MEMORY;
  if (message.rfind("Cannot read", 0) == 0 || message.rfind("Cannot open", 0) == 0) return VERBIT_ERROR_READ;
  return VERBIT_ERROR_DICTIONARY;
}

// What one load works on. The record belongs to the unique_ptr until end_load releases it, so a
// load that fails or throws frees it. The state points into the record and must not outlive it.
struct Load {
  std::unique_ptr<verbit_dictionary> record{new verbit_dictionary};
  RunState state;
  unsigned flags = 0;
  verbit_options options;
};

bool known_flags(unsigned flags) {
  // PROSE with ENCODE_ONLY passes; ENCODE_ONLY with DECODE_ONLY is refused, as that would leave a
  // dictionary with neither use.
  return (flags & ~kKnownFlags) == 0 && !((flags & VERBIT_ENCODE_ONLY) && (flags & VERBIT_DECODE_ONLY));
}

// The checks every load makes first, whatever it reads from. The out parameter is NULL from here
// on, whatever the load's end.
verbit_status check_load(const verbit_options* options, unsigned flags, verbit_dictionary** dictionary,
                         verbit_error** error, verbit_options& read) {
  if (dictionary == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No place for the dictionary was given.\n");
  *dictionary = nullptr;
  if (!known_flags(flags))
    return hand_out_error(error, VERBIT_ERROR_USAGE, "Unknown or contradicting dictionary load flags.\n");
  // An empty refusal means the options were accepted, and NULL options give the defaults. Value
  // ranges are not judged here: a load uses only the message settings and, for a stream,
  // size_hint.
  std::string refusal = read_options(options, read);
  if (!refusal.empty()) return hand_out_error(error, VERBIT_ERROR_USAGE, refusal);
  return VERBIT_OK;
}

verbit_status start_load(Load& load, const char* name, unsigned flags, const verbit_options* options,
                         verbit_dictionary** dictionary, verbit_error** error) {
  verbit_status checked = check_load(options, flags, dictionary, error, load.options);
  if (checked != VERBIT_OK) return checked;
  load.flags = flags;
  Dictionary& loaded = load.record->dictionary;
  // The name goes into the record before the state is set up, because state.dictionary_name points
  // at the record's own characters. Changing loaded.name later in the load would leave that
  // pointer dangling.
  loaded.name = name;
  loaded.prose = (flags & VERBIT_PROSE) != 0;
  load.state.dictionary = &loaded;
  load.state.dictionary_name = loaded.name.c_str();
  take_message_settings(load.state, load.options);
  return VERBIT_OK;
}

// Words and index from the text the reader holds, as the command line builds them for its mode.
int build_from_text(Load& load) {
  Dictionary& loaded = load.record->dictionary;
  bool verbose = load.state.verbose != 0;
  // The fast loader serves only a quiet, non-prose load for encoding. With -V or prose,
  // ENCODE_ONLY falls through to the full builder below.
  if ((load.flags & VERBIT_ENCODE_ONLY) && !verbose && !loaded.prose) {
    int status = load_read_word_list(load.state);
    // The word-list loader leaves the bits per word to this separate step, which makes sense only
    // for a list that loaded.
    if (status == kStatusOk) compute_bits_per_word(load.state);
    loaded.has_words = true;
    return status;
  }
  // The index is built on this path whatever the flags, and only DECODE_ONLY leaves out the words.
  // ENCODE_ONLY with -V thus ends with both has_words and has_index set, and accept_for_decoding
  // does not refuse it for want of an index.
  bool fill_word_list = (load.flags & VERBIT_DECODE_ONLY) == 0;
  loaded.has_words = fill_word_list;
  loaded.has_index = true;
  return build_read_dictionary(load.state, verbose, fill_word_list, loaded.prose);
}

// Turns the core's status into the caller's result. Only success marks the record loaded and
// passes its ownership to the caller; on failure *dictionary keeps the NULL that check_load put
// there.
verbit_status end_load(Load& load, int status, verbit_dictionary** dictionary, verbit_error** error) {
  if (status != kStatusOk) {
    // reader.error travels along as the system error number, which verbit_error_system returns.
    verbit_error failure = make_error(load_failure_code(load.state.failure), load.state.failure,
                                      load.record->dictionary.reader.error);
    return hand_out_error(error, failure);
  }
  load.record->dictionary.loaded = true;
  *dictionary = load.record.release();
  if (error != nullptr) *error = nullptr;
  return VERBIT_OK;
}

// Building this text can itself run out of memory; guarded then catches that too and returns the
// bare code.
std::string memory_failure(const Load& load) {
  return "Cannot allocate memory for word list file " + printable_name(load.record->dictionary.name) + ".\n";
}

// The common course of every load that reads text: check and set up, let read fill the state's
// reader, build from that text, hand out the result. The callers differ only in read, which
// returns a core status.
template <typename Read>
verbit_status load_with(const char* name, unsigned flags, const verbit_options* options, verbit_dictionary** dictionary,
                        verbit_error** error, Read read) {
  // Declared outside the guarded body because the memory callback still needs the record's name
  // after the body has been unwound.
  Load load;
  return guarded(
      [&]() -> verbit_status {
        verbit_status started = start_load(load, name, flags, options, dictionary, error);
        // start_load has already handed out its error, so this skips end_load, which would make a
        // second one.
        if (started != VERBIT_OK) return started;
        int status = read(load);
        if (status == kStatusOk) status = build_from_text(load);
        return end_load(load, status, dictionary, error);
      },
      [&] { return hand_out_error(error, VERBIT_ERROR_MEMORY, memory_failure(load)); });
}

// The caller's write callback, with the errno value of its failure kept for the error record.
struct CountedWrite {
  verbit_write_fn write;
  void* context;
  int error = 0;
};

// Stands between write_word_list and the caller's callback. The result is both returned, so that
// the writer sees the failure, and kept, so that verbit_dictionary_write_list can report it.
int counted_write(void* context, const char* bytes, size_t size) {
  auto* counted = static_cast<CountedWrite*>(context);
  counted->error = counted->write(counted->context, bytes, size);
  return counted->error;
}

}  // namespace

Dictionary& dictionary_for_run(const verbit_dictionary* dictionary) {
  // Runs only read the dictionary (the repairs' facts are made under their once_flags).
  return dictionary != nullptr ? const_cast<verbit_dictionary*>(dictionary)->dictionary : builtin_record().dictionary;
}

void attach_for_run(RunState& state, Dictionary& dictionary) {
  attach_dictionary(state, dictionary);
  // Points into the dictionary, so the dictionary has to outlive every run attached to it.
  state.dictionary_name = dictionary.name.c_str();
  state.builtin_dictionary = dictionary.builtin;
  state.dictionary_loaded = true;
}

namespace {

std::string too_few_words(const Dictionary& dictionary) {
  // A 64-bit long takes at most 20 characters with its sign, so 32 leave room for the terminator.
  char count[32];
  std::snprintf(count, sizeof count, "%ld", static_cast<long>(dictionary.word_count));
  return "Word list file " + printable_name(dictionary.name) + " has too few words (" + count +
         "): at least 2 are needed.\n";
}

}  // namespace

verbit_status accept_for_encoding(Dictionary& dictionary, verbit_error& error) {
  // Asked on each call, outside the shared verdict, since it needs no more than a flag.
  if (!dictionary.has_words) {
    error = make_error(VERBIT_ERROR_USAGE, "The dictionary was loaded for decoding only.\n");
    return error.code;
  }
  // Judged once for every encoder: a list that lets every text decode always will.
  std::call_once(dictionary.acceptance.judge_once, [&dictionary] {
    // The verdict is stored in the dictionary, and threads that arrive meanwhile wait in call_once
    // until it is complete. If the check throws, the flag stays unset and the next encoder judges
    // again.
    EncodingAcceptance& acceptance = dictionary.acceptance;
    if (dictionary.word_count < 2) {
      acceptance.status = kStatusFailure;
      acceptance.failure = too_few_words(dictionary);
      return;
    }
    // The built-in tables were checked when verbit was built; prose holds no such words.
    if (dictionary.word_list.builtin != nullptr || dictionary.prose) return;
    // The check gets a run state of its own, so its failure text is copied into the shared verdict
    // and no encoder's state is touched.
    RunState state;
    attach_for_run(state, dictionary);
    acceptance.status = check_decodable_words(state);
    acceptance.failure = state.failure;
  });
  // The early return for built-in and prose lists writes no status, so its initial value stands as
  // their verdict.
  if (dictionary.acceptance.status == kStatusOk) return VERBIT_OK;
  error = make_error(VERBIT_ERROR_DICTIONARY, dictionary.acceptance.failure);
  return error.code;
}

verbit_status accept_for_decoding(Dictionary& dictionary, verbit_error& error) {
  if (!dictionary.has_index) {
    error = make_error(VERBIT_ERROR_USAGE, "The dictionary was loaded for encoding only.\n");
    return error.code;
  }
  // A comparison is all decoding needs, so nothing is cached: a count of 1 is refused with a
  // freshly made message, 2 passes.
  if (dictionary.word_count >= 2) return VERBIT_OK;
  error = make_error(VERBIT_ERROR_DICTIONARY, too_few_words(dictionary));
  return error.code;
}

extern "C" {

verbit_status verbit_dictionary_builtin(unsigned flags, const verbit_options* options, verbit_dictionary** dictionary,
                                        verbit_error** error) {
  verbit_options read;
  verbit_status checked = check_load(options, flags, dictionary, error, read);
  if (checked != VERBIT_OK) return checked;
  // Without -V the flags are checked but do not shape the result: even DECODE_ONLY gets the shared
  // record with words and index. With -V the caller gets a record of its own, which
  // verbit_dictionary_free really deletes.
  if (read.verbose == 0) {
    return guarded(
        [&] {
          *dictionary = &builtin_record();
          if (error != nullptr) *error = nullptr;
          return VERBIT_OK;
        },
        [&] {
          return hand_out_error(error, VERBIT_ERROR_MEMORY,
                                std::string("Cannot allocate memory for word list file ") + kBuiltinDictionaryName + ".\n");
        });
  }
  // -V reads the list as the file it was made from, so its statistics are those of any list.
  return load_with(kBuiltinDictionaryName, flags & ~VERBIT_PROSE, options, dictionary, error, [](Load& load) {
    return read_dictionary_text(load.state, kBuiltinWords.text, kBuiltinWords.size);
  });
}

verbit_status verbit_dictionary_load_file(const char* path, unsigned flags, const verbit_options* options,
                                          verbit_dictionary** dictionary, verbit_error** error) {
  // load_with clears this as well, but the NULL path below returns before reaching it and would
  // leave the caller's old pointer in place.
  if (dictionary != nullptr) *dictionary = nullptr;
  if (path == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No word list file was named.\n");
  return load_with(path, flags, options, dictionary, error, [path](Load& load) {
    // The C standard does not oblige fopen to set errno, so an older value is cleared first; if it
    // is still 0 after a failure, ENOENT is reported.
    errno = 0;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
      int reason = errno != 0 ? errno : ENOENT;
      // Kept where end_load looks for the system error number.
      load.record->dictionary.reader.error = reason;
      return fail(load.state, "Cannot open word list file %s: %s\n", printable_name(path).c_str(), std::strerror(reason));
    }
    int status = read_dictionary_file(load.state, file);
    std::fclose(file);
    return status;
  });
}

verbit_status verbit_dictionary_load_memory(const void* bytes, size_t size, const char* name, unsigned flags,
                                            const verbit_options* options, verbit_dictionary** dictionary,
                                            verbit_error** error) {
  if (dictionary != nullptr) *dictionary = nullptr;
  // NULL with size 0 goes on as an empty text; only NULL with a size is refused.
  if (bytes == nullptr && size > 0) return hand_out_error(error, VERBIT_ERROR_USAGE, "No bytes were given.\n");
  return load_with(name != nullptr ? name : "<memory>", flags, options, dictionary, error, [bytes, size](Load& load) {
    return read_dictionary_text(load.state, static_cast<const char*>(bytes), size);
  });
}

verbit_status verbit_dictionary_load_stream(verbit_read_fn read, void* read_context, const char* name, unsigned flags,
                                            const verbit_options* options, verbit_dictionary** dictionary,
                                            verbit_error** error) {
  if (dictionary != nullptr) *dictionary = nullptr;
  if (read == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No read callback was given.\n");
  return load_with(name != nullptr ? name : "<stream>", flags, options, dictionary, error, [read, read_context](Load& load) {
    // size_hint comes from the checked copy, since the caller's options may be NULL or a shorter
    // struct without that field.
    return read_dictionary_source(load.state, read, read_context, load.options.size_hint);
  });
}

int32_t verbit_dictionary_word_count(const verbit_dictionary* dictionary) {
  return dictionary_for_run(dictionary).word_count;
}

int32_t verbit_dictionary_bits_per_word(const verbit_dictionary* dictionary) {
  return dictionary_for_run(dictionary).bits_per_word;
}

verbit_status verbit_dictionary_write_list(const verbit_dictionary* dictionary, verbit_write_fn write, void* write_context,
                                           const char* name, verbit_error** error) {
  if (write == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No write callback was given.\n");
  const char* shown = name != nullptr ? name : "-";
  Dictionary& source = dictionary_for_run(dictionary);
  // Writing the list needs the words themselves, which a DECODE_ONLY load does not keep.
  if (!source.has_words)
    return hand_out_error(error, VERBIT_ERROR_USAGE, "The dictionary was loaded for decoding only.\n");
  return guarded(
      [&]() -> verbit_status {
        RunState state;
        attach_for_run(state, source);
        CountedWrite counted{write, write_context};
        if (write_word_list(state, counted_write, &counted, shown) == kStatusOk) {
          if (error != nullptr) *error = nullptr;
          return VERBIT_OK;
        }
        // state.failure gives the message, and counted.error the callback's own error value.
        return hand_out_error(error, make_error(VERBIT_ERROR_WRITE, state.failure, counted.error));
      },
      [&] {
        return hand_out_error(error, VERBIT_ERROR_MEMORY,
                              "Cannot allocate memory for word list file " + printable_name(source.name) + ".\n");
      });
}

// Runs attached to the dictionary hold pointers into it, so they must be done before it is freed.
void verbit_dictionary_free(verbit_dictionary* dictionary) {
  if (dictionary == nullptr || dictionary->shared_builtin) return;
  delete dictionary;
}

}  // extern "C"
