// The parts of one message share an identity made of the clock second and a random number: the
// encoder writes the header of each part before it has seen the data, so no sum of the data can
// name them, and the clock keeps two messages apart even where the random source repeats itself.
#include "driver/parts.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

#include "driver/command_line.h"
#include "driver/driver_run.h"
#include "driver/file_system.h"
#include "driver/files.h"

namespace {

// check_output_name compares this text to tell a data output from an output dictionary, so its
// wording matters beyond the messages.
constexpr const char* kOutputFile = "output file";

// The context is the address of a slot in parts.files, not a FILE. The slot is read at each call,
// so an encoder can be made while it is still null and write to whatever open_part_outputs puts
// there later.
int write_part(void* context, const char* bytes, size_t size) {
  FILE* file = *static_cast<FILE**>(context);
  if (file == nullptr) return EBADF;
  errno = 0;
  if (std::fwrite(bytes, 1, size, file) == size) return 0;
  return errno != 0 ? errno : EIO;
}

// The clock fills the upper 32 bits and the random number the lower 32: clock 2 and random 5 give
// 2 * 4294967296 + 5 = 8589934597.
uint64_t message_identity(const verbit_options& options) {
  std::random_device source;
  uint64_t random = static_cast<uint64_t>(source()) & 0xFFFFFFFFu;
  return static_cast<uint64_t>(static_cast<uint32_t>(options.clock_seconds)) << 32 | random;
}

int make_encoders(DriverRun& run, const CommandLine& line, const verbit_options& options) {
  PartFiles& parts = run.parts;
  const int count = line.parts_data + line.parts_recovery;
  // The slots get their final number before any address is taken: growing the vector later could
  // leave the encoders with pointers into freed memory.
  parts.files.assign(static_cast<size_t>(count), nullptr);
  verbit_options part_options = options;
  part_options.parts_data = line.parts_data;
  part_options.parts_recovery = line.parts_recovery;
  // Drawn once before the loop, since a draw for each part would split one message into several
  // identities.
  part_options.part_identity = message_identity(options);
  for (int part = 1; part <= count; ++part) {
    part_options.part = part;
    part_options.output_name = parts.output_names[static_cast<size_t>(part - 1)].c_str();
    verbit_encoder* encoder = nullptr;
    verbit_error* error = nullptr;
    verbit_status made = verbit_encoder_new(run.dictionary, &part_options, write_part, &parts.files[static_cast<size_t>(part - 1)],
                                            &encoder, &error);
    if (made != VERBIT_OK) {
      int status = fail_with(run, error);
      verbit_error_free(error);
      return status;
    }
    parts.encoders.push_back(encoder);
  }
  return kExitOk;
}

// The inputs must be open by now, as their number and names go to the joiner. The run is the
// context of write, so the joined bytes can go to an output that opens later.
int make_joiner(DriverRun& run, const verbit_options& options, verbit_write_fn write) {
  PartFiles& parts = run.parts;
  verbit_error* error = nullptr;
  verbit_status made = verbit_parts_new(run.dictionary, &options, static_cast<int>(parts.inputs.size()), parts.input_names.data(),
                                        write, &run, &parts.joiner, &error);
  int status = made == VERBIT_OK ? kExitOk : fail_with(run, error);
  verbit_error_free(error);
  return status;
}

}  // namespace

bool writes_parts(const CommandLine& line) { return line.run_mode == RunMode::Encode && line.parts_data > 0; }

bool joins_parts(const CommandLine& line) { return line.run_mode == RunMode::Decode && line.join_parts; }

int check_parts_plan(DriverRun& run, const CommandLine& line) {
  if (line.run_mode == RunMode::Encode && line.join_parts && line.parts_data == 0)
    return fail(run, "--parts needs N+R when encoding, as --parts=3+2 for 3 data and 2 recovery parts.\n");
  if (line.run_mode == RunMode::Decode && line.parts_data > 0)
    return fail(run, "--parts takes no value when decoding: each part says which it is. Give every part as an input.\n");
  if (line.output_option != nullptr && !joins_parts(line))
    return fail(run, "--output names the output of -D --parts; otherwise the output is the second file name.\n");
  // check_part_names builds a string from output_name, so a null name has to be refused here.
  if (writes_parts(line) && (line.output_name == nullptr || is_standard_name(line.output_name)))
    return fail(run, "Parts go to files numbered from the output's name (out.txt: out.1.txt, out.2.txt, ...); "
                     "standard output cannot hold them.\n");
  if (joins_parts(line) && line.file_names.empty())
    return fail(run, "-D --parts needs the parts as file names.\n");
  return kExitOk;
}

std::string part_file_name(const std::string& base, int part) {
  size_t folder = base.find_last_of("/\\");
  size_t name = folder == std::string::npos ? 0 : folder + 1;
  // The last dot may lie in a folder's name: in d.x/out it is at 1 while the name starts at 4, so
  // it does not count and part 2 becomes d.x/out.2. In a.tar.gz the last dot counts, which gives
  // a.tar.2.gz.
  size_t dot = base.rfind('.');
  // A dot that starts the name (.profile) is no extension.
  if (dot == std::string::npos || dot <= name) dot = base.size();
  std::string named(base, 0, dot);
  named.push_back('.');
  named.append(std::to_string(part));
  named.append(base, dot, std::string::npos);
  return named;
}

int open_part_inputs(DriverRun& run, const CommandLine& line, const char* output) {
  PartFiles& parts = run.parts;
  // pass_part_inputs reads the inputs in turn, so two parts on standard input would each get a
  // share of the same bytes.
  bool standard_input_taken = false;
  for (const char* name : line.file_names) {
    if (is_standard_name(name)) {
      if (standard_input_taken) return fail(run, "Standard input can be only one of the parts.\n");
      standard_input_taken = true;
    }
    FileIdentity input = identify_path(name);
    // Of the inputs, check_output_name later looks only at run.input, which is stdin again by
    // then, so each part is compared here, before it is opened.
    if (output != nullptr && same_regular_file(identify_path(output), input))
      return fail(run, "Output file %s is the same file as input file %s.\n", escaped_name(output).c_str(), escaped_name(name).c_str());
    // Appending the data to a part would change the part while it is read.
    if (output == nullptr && !is_standard_name(name) && same_regular_file(identify_stream(stdout), input))
      return fail(run, "Standard output is the same file as input file %s.\n", escaped_name(name).c_str());
    int status = open_input(run, name);
    if (status != kExitOk) return status;
    parts.inputs.push_back(run.input);
    parts.input_names.push_back(name);
    // parts.inputs owns the file now. If run.input kept it too, release_parts and release would
    // both close the last part, and a later "-" would take the file before it, since open_input
    // sets only the name for "-".
    run.input = stdin;
    run.input_name = "-";
  }
  return kExitOk;
}

int check_part_names(DriverRun& run, const CommandLine& line) {
  PartFiles& parts = run.parts;
  const int count = line.parts_data + line.parts_recovery;
  // 3+2 parts of out.txt give out.1.txt to out.5.txt. The vector must not change after this, as
  // the encoders' options and the outputs are given pointers into its strings.
  for (int part = 1; part <= count; ++part) parts.output_names.push_back(part_file_name(line.output_name, part));
  for (const std::string& name : parts.output_names) {
    int status = check_output_name(run, name.c_str(), kOutputFile);
    if (status != kExitOk) return status;
  }
  return kExitOk;
}

int make_part_runs(DriverRun& run, const CommandLine& line, const verbit_options& options, verbit_write_fn write) {
  return writes_parts(line) ? make_encoders(run, line, options) : make_joiner(run, options, write);
}

int open_part_outputs(DriverRun& run) {
  PartFiles& parts = run.parts;
  parts.outputs.resize(parts.output_names.size());
  for (size_t i = 0; i < parts.output_names.size(); ++i) {
    // The slot filled here is the one write_part reads; make_encoders must have sized parts.files
    // before.
    int status = open_output_file(run, parts.outputs[i], parts.output_names[i].c_str(), kOutputFile, parts.files[i]);
    if (status != kExitOk) return status;
  }
  return kExitOk;
}

int feed_part_encoders(DriverRun& run, const char* bytes, size_t size) {
  for (verbit_encoder* encoder : run.parts.encoders)
    if (verbit_encoder_feed(encoder, bytes, size) != VERBIT_OK) return fail_with(run, verbit_encoder_error(encoder));
  return kExitOk;
}

// Has to come before close_part_outputs, which empties the slots: a write after that would get
// EBADF.
int finish_part_encoders(DriverRun& run) {
  for (verbit_encoder* encoder : run.parts.encoders)
    if (verbit_encoder_finish(encoder) != VERBIT_OK) return fail_with(run, verbit_encoder_error(encoder));
  return kExitOk;
}

// A failure does not stop the loop, so the remaining files are still closed, but only the first
// failure is reported.
int close_part_outputs(DriverRun& run) {
  PartFiles& parts = run.parts;
  int status = kExitOk;
  for (size_t i = 0; i < parts.files.size(); ++i) {
    FILE* file = parts.files[i];
    // Emptied first because the FILE is gone even when closing fails, and discard_part_outputs
    // would otherwise close it again.
    parts.files[i] = nullptr;
    if (file == nullptr) continue;
    int error = close_output_file(parts.outputs[i], file);
    if (error != 0 && status == kExitOk)
      status = fail(run, "Cannot write output file %s: %s\n", escaped_name(parts.output_names[i]).c_str(), system_reason(error));
  }
  return status;
}

// Runs after close_part_outputs has closed every part, so a write error found at closing ends the
// run before any new file takes its name.
int commit_part_outputs(DriverRun& run) {
  PartFiles& parts = run.parts;
  for (size_t i = 0; i < parts.outputs.size(); ++i) {
    int status = commit_output_file(run, parts.outputs[i], kOutputFile);
    if (status != kExitOk) return status;
  }
  return kExitOk;
}

void discard_part_outputs(DriverRun& run) {
  PartFiles& parts = run.parts;
  for (size_t i = 0; i < parts.outputs.size(); ++i) {
    // discard_output_file closes the file itself only when it returns true; on false it is closed
    // here, so it is closed once either way.
    FILE* file = i < parts.files.size() ? parts.files[i] : nullptr;
    // A part written in place keeps what it got, as any output written in place does.
    if (!discard_output_file(parts.outputs[i], file) && file != nullptr) std::fclose(file);
    if (i < parts.files.size()) parts.files[i] = nullptr;
  }
}

int pass_part_inputs(DriverRun& run, size_t block_size) {
  PartFiles& parts = run.parts;
  std::unique_ptr<char[]> block(new char[block_size]);
  std::vector<bool> ended(parts.inputs.size(), false);
  size_t open = parts.inputs.size();
  // A short read does not end an input, only an empty one does: with blocks of 262144 bytes, an
  // input of 600000 gives 262144, 262144 and 75712, and ends in the fourth round.
  while (open > 0) {
    for (size_t i = 0; i < parts.inputs.size(); ++i) {
      if (ended[i]) continue;
      errno = 0;
      size_t got = std::fread(block.get(), 1, block_size, parts.inputs[i]);
      if (std::ferror(parts.inputs[i]))
        return fail(run, "Cannot read %s: %s\n", is_standard_name(parts.input_names[i]) ? "standard input" :
                    ("input file " + escaped_name(parts.input_names[i])).c_str(), system_reason(errno != 0 ? errno : EIO));
      if (got > 0 && verbit_parts_feed(parts.joiner, static_cast<int>(i), block.get(), got) != VERBIT_OK)
        return fail_with(run, verbit_parts_error(parts.joiner));
      if (got == 0) {
        ended[i] = true;
        --open;
      }
    }
  }
  // Reached only when every input has ended; a failed read or feed returns before it, so the
  // joiner is not finished on parts cut short.
  if (verbit_parts_finish(parts.joiner) != VERBIT_OK) return fail_with(run, verbit_parts_error(parts.joiner));
  return kExitOk;
}

// release calls this before it frees the dictionary that the encoders and the joiner were made on.
// The output files are not closed here, as close_part_outputs or discard_part_outputs deals with
// them.
void release_parts(DriverRun& run) {
  PartFiles& parts = run.parts;
  for (verbit_encoder* encoder : parts.encoders) verbit_encoder_free(encoder);
  parts.encoders.clear();
  verbit_parts_free(parts.joiner);
  parts.joiner = nullptr;
  for (FILE* input : parts.inputs)
    if (input != nullptr && input != stdin) std::fclose(input);
  parts.inputs.clear();
}
