// The steps of one run, on the library's public interface: nothing is written before the command
// line is read, the input and dictionary are open, and the dictionary is loaded and accepted.
#include "driver/run_modes.h"

#include <cerrno>
#if defined(__linux__)
#include <sched.h>
#endif
#include <memory>
#include <thread>
#include <new>
#include <stdexcept>
#include <string_view>

#include "driver/command_line.h"
#include "driver/file_system.h"
#include "driver/files.h"
#include "driver/output_file.h"
#include "driver/parts.h"
#include "driver/usage.h"

namespace {

constexpr const char* kOutputFile = "output file";
constexpr const char* kOutputDictionaryFile = "output dictionary file";
// The data is read and handed to the library in blocks of this size.
constexpr size_t kInputBlock = 256 * 1024;
// A decoder with threads takes this much a thread at a feed (the library's block for each), read
// in the same blocks, so that a failure of a read leaves the same bytes fed before it.
constexpr size_t kThreadInputBytes = 512 * 1024;

// The named output of a run: the second file name when encoding or decoding, -W's file when
// writing the word list; nullptr when the run writes standard output or nothing.
const char* named_output(const CommandLine& line) {
  if (line.run_mode == RunMode::WriteDictionary) return line.word_list_name;
  // Parts are written under names of their own; joined parts go where --output says.
  if (writes_parts(line)) return nullptr;
  if (joins_parts(line))
    return line.output_option == nullptr || std::string_view(line.output_option) == "-" ? nullptr : line.output_option;
  if (line.run_mode == RunMode::Usage || line.output_name == nullptr) return nullptr;
  return std::string_view(line.output_name) == "-" ? nullptr : line.output_name;
}

const char* output_kind(const CommandLine& line) {
  return line.run_mode == RunMode::WriteDictionary ? kOutputDictionaryFile : kOutputFile;
}

bool writes_data(RunMode mode) { return mode == RunMode::Encode || mode == RunMode::Decode; }

const char* dictionary_label(const DriverRun& run) {
  return run.dictionary_name != nullptr ? run.dictionary_name : kBuiltinListName;
}

// Warnings and statistics from the library go where the run's messages go, as they arise.
void pass_message(void* context, const char* text) { std::fputs(text, static_cast<DriverRun*>(context)->messages); }

// The dictionary file, read for the library; any read error fails the load.
int read_dictionary_file(void* context, void* into, size_t room, size_t* got) {
  FILE* file = static_cast<FILE*>(context);
  errno = 0;
  *got = std::fread(into, 1, room, file);
  if (std::ferror(file)) return errno != 0 ? errno : EIO;
  return 0;
}

// What the library makes goes to the file as it comes; an error fails the library's call.
int write_file(FILE* file, const char* bytes, size_t size) {
  if (file == nullptr) return EBADF;
  errno = 0;
  if (std::fwrite(bytes, 1, size, file) == size) return 0;
  return errno != 0 ? errno : EIO;
}

// The encoder or decoder is made before its output opens, so it writes to the run's output.
int write_output(void* context, const char* bytes, size_t size) {
  return write_file(static_cast<DriverRun*>(context)->output, bytes, size);
}

int write_word_list_file(void* context, const char* bytes, size_t size) {
  return write_file(static_cast<FILE*>(context), bytes, size);
}

// The decoder's threads unless --threads says: one a core, up to eight, since past that the
// reading and joining of the blocks, which one thread does, leave little to gain, while each
// thread holds its blocks.
constexpr unsigned kDefaultThreadsAtMost = 8;

// The cores the process may run on: its affinity mask's (a run under taskset, or in a container
// given two cores, counts those), else the machine's.
unsigned usable_cores() {
#if defined(__linux__)
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0) return static_cast<unsigned>(CPU_COUNT(&mask));
#endif
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

int decoder_threads(const DriverRun& run) {
  if (run.threads > 0) return run.threads;
  unsigned cores = usable_cores();
  return static_cast<int>(cores < kDefaultThreadsAtMost ? cores : kDefaultThreadsAtMost);
}

verbit_options run_options(DriverRun& run, uint32_t clock_seconds) {
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  options.line_length = run.line_length;
  options.checked = run.checked;
  options.clock_seconds = clock_seconds;
  options.repairs = 1;
  // What went to standard output, or into an output written in place, stays after a failure, as
  // the bytes decoded before it; a new file beside the old one is removed anyway.
  options.keep_partial = 1;
  options.verbose = run.verbose;
  options.message = pass_message;
  options.message_context = &run;
  options.input_name = run.input_name;
  options.output_name = run.output_name;
  options.threads = decoder_threads(run);
  return options;
}

// Memory runs out in the driver's own small allocations: the message says which part it was in.
int report_memory_failure(DriverRun& run) {
  if (run.dictionary == nullptr)
    return fail(run, "Cannot allocate memory for word list file %s.\n", escaped_name(dictionary_label(run)).c_str());
  return fail(run, "Cannot allocate memory while reading %s.\n", input_label(run).c_str());
}

// Step 1 ends here: the settings of the plan go into the run.
void take_settings(DriverRun& run, const CommandLine& line) {
  run.verbose = line.verbose;
  run.line_length = line.line_length;
  run.checked = line.checked;
  run.threads = line.threads;
  run.dictionary_name = line.dictionary_name;
}

// Step 2: a command line that could not be read for certain is refused.
int check_plan(DriverRun& run, const CommandLine& line) {
  if (line.end == ScanEnd::Refused) return fail(run, "%s", line.refusal.c_str());
  return check_parts_plan(run, line);
}

// Step 3: the input (for encoding and decoding) and a dictionary file; then the output's name must
// be neither a file the run reads nor a standard stream that was closed.
int open_what_is_read(DriverRun& run, const CommandLine& line) {
  const char* output = named_output(line);
  if (joins_parts(line)) {
    int status = open_part_inputs(run, line, output);
    if (status != kExitOk) return status;
  } else if (writes_data(line.run_mode) && line.input_name != nullptr) {
    int status = output != nullptr ? check_same_fifo(run, line.input_name, output) : kExitOk;
    if (status == kExitOk) status = open_input(run, line.input_name);
    if (status != kExitOk) return status;
  }
  if (run.dictionary_name != nullptr) {
    int status = open_dictionary(run);
    if (status != kExitOk) return status;
  }
  if (output != nullptr) {
    int status = check_output_name(run, output, output_kind(line));
    if (status != kExitOk) return status;
    if (writes_data(line.run_mode)) run.output_name = output;
  }
  if (writes_parts(line)) return check_part_names(run, line);
  if (writes_data(line.run_mode) && output == nullptr) return check_standard_streams(run);
  return kExitOk;
}

// Each mode loads only what it needs; -W loads the list whole, to write it as it was read.
unsigned load_flags(const CommandLine& line) {
  unsigned flags = line.text_mode ? VERBIT_PROSE : 0u;
  if (line.run_mode == RunMode::Encode) flags |= VERBIT_ENCODE_ONLY;
  if (line.run_mode == RunMode::Decode) flags |= VERBIT_DECODE_ONLY;
  return flags;
}

// Step 4: the dictionary is loaded (the file is closed as soon as it is read, whatever the load
// gave), then accepted: an encoder takes only a list whose every text decodes, a decoder one of two
// words or more. Either is made now, before the output opens.
int load_dictionary(DriverRun& run, const CommandLine& line, const verbit_options& options) {
  verbit_error* error = nullptr;
  verbit_status loaded;
  if (run.dictionary_file == nullptr) {
    loaded = verbit_dictionary_builtin(load_flags(line), &options, &run.dictionary, &error);
  } else {
    verbit_options sized = options;
    sized.size_hint = regular_file_size(run.dictionary_file);
    loaded = verbit_dictionary_load_stream(read_dictionary_file, run.dictionary_file, run.dictionary_name,
                                           load_flags(line), &sized, &run.dictionary, &error);
    std::fclose(run.dictionary_file);
    run.dictionary_file = nullptr;
  }
  if (loaded == VERBIT_OK && (writes_parts(line) || joins_parts(line))) return make_part_runs(run, line, options, write_output);
  verbit_status accepted = VERBIT_OK;
  if (loaded == VERBIT_OK && line.run_mode == RunMode::Encode)
    accepted = verbit_encoder_new(run.dictionary, &options, write_output, &run, &run.encoder, &error);
  if (loaded == VERBIT_OK && line.run_mode == RunMode::Decode)
    accepted = verbit_decoder_new(run.dictionary, &options, write_output, &run, &run.decoder, &error);
  int status = kExitOk;
  if (loaded != VERBIT_OK || accepted != VERBIT_OK) status = fail_with(run, error);
  verbit_error_free(error);
  return status;
}

// Step 5: the output opens only now, as a new file beside a regular one.
int open_output(DriverRun& run, const CommandLine& line) {
  if (writes_parts(line)) return open_part_outputs(run);
  const char* name = named_output(line);
  if (name == nullptr) return kExitOk;
  if (line.run_mode == RunMode::WriteDictionary)
    return open_output_file(run, run.output_file, name, kOutputDictionaryFile, run.word_list_file);
  FILE* file = nullptr;
  int status = open_output_file(run, run.output_file, name, kOutputFile, file);
  if (status != kExitOk) return status;
  run.output = file;
  return kExitOk;
}

// A block of input for whichever of the two the run made.
int feed_library(DriverRun& run, const char* bytes, size_t size) {
  if (!run.parts.encoders.empty()) return feed_part_encoders(run, bytes, size);
  if (run.encoder != nullptr && verbit_encoder_feed(run.encoder, bytes, size) != VERBIT_OK)
    return fail_with(run, verbit_encoder_error(run.encoder));
  if (run.decoder != nullptr && verbit_decoder_feed(run.decoder, bytes, size) != VERBIT_OK)
    return fail_with(run, verbit_decoder_error(run.decoder));
  return kExitOk;
}

int finish_library(DriverRun& run) {
  if (!run.parts.encoders.empty()) return finish_part_encoders(run);
  if (run.encoder != nullptr && verbit_encoder_finish(run.encoder) != VERBIT_OK)
    return fail_with(run, verbit_encoder_error(run.encoder));
  if (run.decoder != nullptr && verbit_decoder_finish(run.decoder) != VERBIT_OK)
    return fail_with(run, verbit_decoder_error(run.decoder));
  return kExitOk;
}

// The input blocks handed to the library at a feed: one, or with threads enough for each thread's
// pieces (a checked text is encoded by one thread).
size_t blocks_per_feed(const DriverRun& run) {
  if (run.decoder == nullptr && (run.encoder == nullptr || run.checked != 0)) return 1;
  size_t threads = static_cast<size_t>(decoder_threads(run));
  return threads > 1 ? threads * (kThreadInputBytes / kInputBlock) : 1;
}

// Encoding and decoding alike: the input goes to the library block by block, then its end. A read
// error ends the run before the text is finished, so an input that cannot be read at all leaves
// the output empty; the blocks read whole before it are decoded first, as they would be one by one.
int pass_input(DriverRun& run) {
  const size_t blocks = blocks_per_feed(run);
  std::unique_ptr<char[]> block(new char[kInputBlock * blocks]);
  for (;;) {
    size_t held = 0;
    int read_error = 0;
    bool ended = false;
    while (held < kInputBlock * blocks) {
      errno = 0;
      size_t got = std::fread(block.get() + held, 1, kInputBlock, run.input);
      if (std::ferror(run.input)) {
        read_error = errno != 0 ? errno : EIO;
        break;
      }
      if (got == 0) {
        ended = true;
        break;
      }
      held += got;
      // A short read (the end, or a terminal's line) is handed on at once, as it always was.
      if (got < kInputBlock) break;
    }
    if (held > 0) {
      int status = feed_library(run, block.get(), held);
      if (status != kExitOk) return status;
    }
    if (read_error != 0) return fail(run, "Cannot read %s: %s\n", input_label(run).c_str(), system_reason(read_error));
    if (ended) break;
  }
  return finish_library(run);
}

// Flushes and closes the data output (standard output included); a new file is synced first.
int finish_output(DriverRun& run) {
  FILE* file = run.output;
  run.output = nullptr;
  int error = close_output_file(run.output_file, file);
  if (error == 0) return kExitOk;
  return fail(run, "Cannot write %s: %s\n", output_label(run).c_str(), system_reason(error));
}

// -W: the list goes into the file opened in step 5, which is closed whatever happens.
int write_word_list(DriverRun& run, const char* name) {
  FILE* file = run.word_list_file;
  run.word_list_file = nullptr;
  verbit_error* error = nullptr;
  int status = kExitOk;
  if (verbit_dictionary_write_list(run.dictionary, write_word_list_file, file, name, &error) != VERBIT_OK)
    status = fail_with(run, error);
  verbit_error_free(error);
  int closing = close_output_file(run.output_file, file);
  if (status == kExitOk && closing != 0)
    status = fail(run, "Cannot write output dictionary file %s: %s\n", escaped_name(name).c_str(),
                  system_reason(closing));
  return status;
}

// Step 6: the mode itself, writing into the output opened in step 5, which is then closed.
int run_mode(DriverRun& run, const CommandLine& line) {
  int status = kExitOk;
  switch (line.run_mode) {
    case RunMode::Encode:
    case RunMode::Decode: status = joins_parts(line) ? pass_part_inputs(run, kInputBlock) : pass_input(run); break;
    case RunMode::WriteDictionary: return write_word_list(run, line.word_list_name);
    case RunMode::Usage: return kExitOk;
  }
  if (status == kExitOk && writes_parts(line)) status = close_part_outputs(run);
  if (status != kExitOk) return status;
  return finish_output(run);
}

// Step 7: the new file takes the output's name.
int commit_output(DriverRun& run, const CommandLine& line) {
  if (writes_parts(line)) return commit_part_outputs(run);
  if (named_output(line) == nullptr) return kExitOk;
  return commit_output_file(run, run.output_file, output_kind(line));
}

// --help and --version answer on standard output, where a pager or $(...) reads them; an answer
// lost to a closed standard output or a failed write fails the run, as lost data would.
int answer_on_standard_output(DriverRun& run, const CommandLine& line, const char* program_name) {
  if ((run.closed_standard_streams & (1u << 1)) != 0)
    return fail(run, "Cannot write %s: %s\n", output_label(run).c_str(), system_reason(EBADF));
  if (line.end == ScanEnd::Help) print_usage(stdout, program_name);
  else print_version(stdout);
  return finish_output(run);
}

// Every failure comes back as a status; run_verbit prints its message, removes an output begun,
// and returns 2.
int carry_out(DriverRun& run, const CommandLine& line, const char* program_name, uint32_t clock_seconds) {
  int status = check_plan(run, line);
  if (status == kExitOk && line.end == ScanEnd::Usage) {
    print_usage(run.messages, program_name);
    return kExitOk;
  }
  if (status == kExitOk && (line.end == ScanEnd::Help || line.end == ScanEnd::Version))
    return answer_on_standard_output(run, line, program_name);
  if (status == kExitOk) status = open_what_is_read(run, line);
  if (status == kExitOk && line.run_mode == RunMode::Usage) {
    // Without a mode the usage text shows, once a dictionary named is known to open.
    print_usage(run.messages, program_name);
    return kExitOk;
  }
  verbit_options options = run_options(run, clock_seconds);
  if (status == kExitOk) status = load_dictionary(run, line, options);
  if (status == kExitOk) status = open_output(run, line);
  if (status == kExitOk) status = run_mode(run, line);
  if (status == kExitOk) status = commit_output(run, line);
  return status;
}

// A failed run removes the output it had begun; what went to standard output, or into an output
// written in place, stays, and its buffered bytes are handed on before leaving. A stream closed
// already (its close failed) is gone, and fflush(nullptr) would flush them all.
void leave_after_failure(DriverRun& run) {
  discard_part_outputs(run);
  FILE* data_file = run.output != stdout ? run.output : nullptr;
  if (discard_output_file(run.output_file, data_file != nullptr ? data_file : run.word_list_file)) {
    if (data_file != nullptr) run.output = nullptr;
    else run.word_list_file = nullptr;
    return;
  }
  if (run.word_list_file != nullptr) std::fclose(run.word_list_file);
  run.word_list_file = nullptr;
  if (run.output != nullptr) std::fflush(run.output);
}

// What the run held: the library's objects, and the files it read.
void release(DriverRun& run) {
  release_parts(run);
  verbit_encoder_free(run.encoder);
  verbit_decoder_free(run.decoder);
  verbit_dictionary_free(run.dictionary);
  run.encoder = nullptr;
  run.decoder = nullptr;
  run.dictionary = nullptr;
  if (run.dictionary_file != nullptr) std::fclose(run.dictionary_file);
  run.dictionary_file = nullptr;
  if (run.input != nullptr && run.input != stdin) std::fclose(run.input);
  run.input = nullptr;
}

}  // namespace

int run_verbit(DriverRun& run, int argc, const char* const* argv, uint32_t clock_seconds) {
  const char* program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "verbit";
  CommandLine line = read_command_line(argc, argv);
  take_settings(run, line);
  int status;
  // The standard library reports exhausted memory by throwing; it is caught once, here. A vector
  // asked for more elements than any size_t can count says so with length_error.
  try {
    status = carry_out(run, line, program_name, clock_seconds);
  } catch (const std::bad_alloc&) {
    status = report_memory_failure(run);
  } catch (const std::length_error&) {
    status = report_memory_failure(run);
  }
  if (status != kExitOk) {
    leave_after_failure(run);
    std::fputs(run.failure.c_str(), run.messages);
  }
  release(run);
  return status;
}
