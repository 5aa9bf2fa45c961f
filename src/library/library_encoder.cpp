// The streaming encoder: fed bytes go into the run's input block, whose frames are laid out as far
// as the next piece could still change them; finish lays out the rest, as a whole input would.
#include <ctime>
#include <new>

#include "common/streams.h"
#include "cover/checked_encoder.h"
#include "cover/checked_parts.h"
#include "cover/encoder.h"
#include "cover/parallel_encoder.h"
#include "library/library_dictionary.h"
#include "library/library_options.h"
#include "library/library_runs.h"

// One encoder in one of three modes, fixed when it is made: plain on one thread, plain on threads,
// or checked. Parts are a form of checked, with the data passing through part_writer first. The
// members of the unused modes are present but idle.
struct verbit_encoder {
  LibraryRun run;
  // The single-threaded encoder's place in a plain text; a threaded run starts on it too and hands
  // it to parallel.
  EncoderProgress progress;
  bool checked = false;  // writes the checked format
  CheckedEncoder checked_encoder;
  bool parts = false;  // writes one part of a message: the data becomes the part's payload first
  PartWriter part_writer;
  // Holds the payload made from one feed while it is encoded.
  std::string part_bytes;
  bool threaded = false;  // a plain text on threads: the caller's bytes go to it as they are
  ParallelEncoderProgress parallel;
};

namespace {

// A clock_seconds of 0 or more is taken as given; a negative one, such as the default -1, reads
// the system clock. The cast keeps the low 32 bits, so 4294967296 becomes 0.
uint32_t clock_second(const verbit_options& options) {
  int64_t seconds = options.clock_seconds >= 0 ? options.clock_seconds : static_cast<int64_t>(std::time(nullptr));
  return static_cast<uint32_t>(seconds);
}

verbit_status feed_alone(verbit_encoder& encoder, const unsigned char* bytes, size_t size);

// With threads, the run's first MiB goes to the single-threaded encoder, then the threaded one
// takes over where it stands.
verbit_status feed(verbit_encoder& encoder, const unsigned char* bytes, size_t size) {
  RunState& state = encoder.run.state;
  if (encoder.parts) {
    // Emptied so that only this feed's payload is passed on; bytes and size are then pointed at it
    // in place of the caller's data.
    encoder.part_bytes.clear();
    part_writer_fed(encoder.part_writer, bytes, size, encoder.part_bytes);
    bytes = reinterpret_cast<const unsigned char*>(encoder.part_bytes.data());
    size = encoder.part_bytes.size();
  }
  ParallelEncoderProgress& parallel = encoder.parallel;
  if (!encoder.threaded) return feed_alone(encoder, bytes, size);
  if (!parallel.taken_over) {
    // With a limit of 1048576 and 1000000 bytes already fed, a feed of 100000 gives 48576 to the
    // single encoder and the other 51424 to the threads.
    const size_t alone_left = static_cast<size_t>(kOneThreadBytes - parallel.bytes_alone);
    const size_t alone = size < alone_left ? size : alone_left;
    verbit_status status = feed_alone(encoder, bytes, alone);
    parallel.bytes_alone += static_cast<int64_t>(alone);
    // Below the limit the feed ends here and the next one resumes the count. The takeover happens
    // once, exactly at the limit, because the threaded encoder continues from the state in
    // progress.
    if (status != VERBIT_OK || parallel.bytes_alone < kOneThreadBytes) return status;
    take_over_encoder(state, encoder.progress, parallel);
    bytes += alone;
    size -= alone;
  }
  // A feed that ends exactly at the limit arrives here with size 0. Failures on this path are all
  // reported as write failures, with no read case as in feed_alone.
  if (parallel_encode_fed(state, parallel, bytes, size) != kStatusOk) return fail_for_write(encoder.run);
  if (!flush_output(state.output)) return fail_for_write(encoder.run);
  return VERBIT_OK;
}

verbit_status feed_alone(verbit_encoder& encoder, const unsigned char* bytes, size_t size) {
  RunState& state = encoder.run.state;
  // The input block may take only some of the bytes, so taking and encoding alternate until none
  // are left. The body runs once even for size 0.
  do {
    size_t taken = take_input(state.input, bytes, size);
    bytes += taken;
    size -= taken;
    int status = encoder.checked ? checked_encode_fed(state, encoder.checked_encoder) : encode_fed(state, encoder.progress);
    if (status != kStatusOk) {
      // An output error means the write failed; anything else keeps the core's own message under
      // VERBIT_ERROR_READ.
      if (state.output.error != 0) return fail_for_write(encoder.run);
      return keep_failure(encoder.run, VERBIT_ERROR_READ);
    }
  } while (size > 0);
  if (!flush_output(state.output)) return fail_for_write(encoder.run);
  return VERBIT_OK;
}

verbit_status finish(verbit_encoder& encoder) {
  RunState& state = encoder.run.state;
  // Set before any work, so a finish that fails still leaves the run marked as finished.
  encoder.run.finished = true;
  if (encoder.parts) {
    std::string rest;
    finish_part_writer(encoder.part_writer, rest);
    // The rest is already payload. With parts left on, feed would send it through the part writer
    // again; it is turned back on afterwards because reset reads it.
    encoder.parts = false;
    verbit_status fed = feed(encoder, reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
    encoder.parts = true;
    if (fed != VERBIT_OK) return fed;
  }
  // A threaded run that never reached the limit, say 500000 bytes in all, has not been taken over
  // and is finished by the single-threaded encoder.
  int status = encoder.checked    ? finish_checked_encoder(state, encoder.checked_encoder)
               : encoder.parallel.taken_over ? finish_parallel_encoder(state, encoder.parallel)
                                  : finish_encoder(state, encoder.progress);
  if (status != kStatusOk) {
    if (state.output.error != 0) return fail_for_write(encoder.run);
    return keep_failure(encoder.run, VERBIT_ERROR_READ);
  }
  if (!flush_output(state.output)) return fail_for_write(encoder.run);
  return VERBIT_OK;
}

}  // namespace

extern "C" {

verbit_status verbit_encoder_new(const verbit_dictionary* dictionary, const verbit_options* options, verbit_write_fn write,
                                 void* write_context, verbit_encoder** encoder, verbit_error** error) {
  if (encoder == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No place for the encoder was given.\n");
  *encoder = nullptr;
  verbit_options read;
  std::string refusal = read_options(options, read);
  // Ranges are checked only once the struct itself was understood. Dictionary loads skip this
  // step.
  if (refusal.empty()) refusal = check_options(read);
  if (!refusal.empty()) return hand_out_error(error, VERBIT_ERROR_USAGE, refusal);
  return guarded(
      [&]() -> verbit_status {
        Dictionary& source = dictionary_for_run(dictionary);
        verbit_error refused;
        if (accept_for_encoding(source, refused) != VERBIT_OK) return hand_out_error(error, refused);
        auto* made = new verbit_encoder;
        set_up_run(made->run, read, write, write_context);
        attach_for_run(made->run.state, source);
        start_encoder(made->progress, clock_second(read));
        if (read.parts_data > 0) {
          made->parts = true;
          // Set before start_checked_encoder runs, as reset also does with its fresh encoder.
          made->checked_encoder.part_text = true;
          start_part_writer(made->part_writer, PartFields{read.part, read.parts_data, read.parts_recovery, read.part_identity});
        }
        // Checked texts and parts are written by one thread.
        made->threaded = read.threads != 1 && read.checked == 0 && !made->parts;
        start_parallel_encoder(made->parallel, clock_second(read));
        if (read.checked != 0 || made->parts) {
          made->checked = true;
          // A part asked for without a strength still needs the checked format, so it gets
          // VERBIT_CHECKED.
          int preset = read.checked != 0 ? read.checked : VERBIT_CHECKED;
          if (start_checked_encoder(made->run.state, made->checked_encoder, preset, clock_second(read)) != kStatusOk) {
            // The message lives inside made, so the error is built before made is deleted.
            // *encoder is still NULL at this point.
            verbit_status refusal = hand_out_error(error, VERBIT_ERROR_USAGE, made->run.state.failure);
            delete made;
            return refusal;
          }
        }
        *encoder = made;
        if (error != nullptr) *error = nullptr;
        return VERBIT_OK;
      },
      [&] {
        return hand_out_error(error, VERBIT_ERROR_MEMORY,
                              "Cannot allocate memory while reading " + input_label(read.input_name) + ".\n");
      });
}

verbit_status verbit_encoder_feed(verbit_encoder* encoder, const void* bytes, size_t size) {
  if (encoder == nullptr) return VERBIT_ERROR_USAGE;
  verbit_status callable = begin_call(encoder->run);
  if (callable != VERBIT_OK) return callable;
  // Checked after begin_call, so the refusal is recorded in the run's error and the call is closed
  // by end_call.
  if (bytes == nullptr && size > 0)
    return end_call(encoder->run, keep_failure(encoder->run, make_error(VERBIT_ERROR_USAGE, "No data was given.\n")));
  verbit_status status = guarded([&] { return feed(*encoder, static_cast<const unsigned char*>(bytes), size); },
                                 [&] { return fail_for_memory(encoder->run); });
  return end_call(encoder->run, status);
}

verbit_status verbit_encoder_finish(verbit_encoder* encoder) {
  if (encoder == nullptr) return VERBIT_ERROR_USAGE;
  verbit_status callable = begin_call(encoder->run);
  if (callable != VERBIT_OK) return callable;
  verbit_status status = guarded([&] { return finish(*encoder); }, [&] { return fail_for_memory(encoder->run); });
  return end_call(encoder->run, status);
}

verbit_status verbit_encoder_reset(verbit_encoder* encoder) {
  if (encoder == nullptr) return VERBIT_ERROR_USAGE;
  if (refuse_inside_call(encoder->run) != VERBIT_OK) return encoder->run.error.code;
  return guarded(
      [&] {
        // The run restarts first, because start_checked_encoder below works on its state.
        restart_run(encoder->run);
        // The clock is asked again, so without a fixed clock_seconds the new text gets the second
        // of the reset.
        start_encoder(encoder->progress, clock_second(encoder->run.options));
        start_parallel_encoder(encoder->parallel, clock_second(encoder->run.options));
        // A checked text, or a part, starts again from its decoy and header too.
        if (encoder->checked) {
          // Built anew rather than cleared, taking only the strength and the part setting from the
          // old encoder, then moved over it.
          CheckedEncoder fresh;
          fresh.part_text = encoder->parts;
          start_checked_encoder(encoder->run.state, fresh, encoder->checked_encoder.preset, clock_second(encoder->run.options));
          encoder->checked_encoder = std::move(fresh);
        }
        // The fields are copied first, because they belong to the very writer that is being
        // started again.
        if (encoder->parts) start_part_writer(encoder->part_writer, PartFields(encoder->part_writer.fields));
        return VERBIT_OK;
      },
      [&] { return fail_for_memory(encoder->run); });
}

size_t verbit_encoder_pending(const verbit_encoder* encoder) {
  return encoder != nullptr ? pending_output(encoder->run.state.output) : 0;
}

size_t verbit_encoder_take(verbit_encoder* encoder, void* into, size_t room) {
  // NULL is accepted as the target when room is 0.
  if (encoder == nullptr || (into == nullptr && room > 0)) return 0;
  if (refuse_inside_call(encoder->run) != VERBIT_OK) return 0;
  return take_output(encoder->run.state.output, into, room);
}

// The record returned is part of the encoder: the caller must not free it, and it is gone once the
// encoder is.
const verbit_error* verbit_encoder_error(const verbit_encoder* encoder) {
  if (encoder == nullptr || encoder->run.error.code == VERBIT_OK) return nullptr;
  return &encoder->run.error;
}

void verbit_encoder_free(verbit_encoder* encoder) { delete encoder; }

}  // extern "C"
