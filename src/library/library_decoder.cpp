// The streaming decoder: each piece fed is scanned at once (a word it cuts is carried to the next
// piece), so decoded bytes leave as they are done; a failure keeps back what is still held unless
// the caller asked for partial output.
#include <memory>
#include <new>

#include "common/streams.h"
#include "cover/checked_decoder.h"
#include "cover/checked_format.h"
#include "cover/decoder.h"
#include "library/library_dictionary.h"
#include "library/library_options.h"
#include "library/library_runs.h"

// A text's first bytes are held until they show which format it is: the checked format's marker
// stands near the start, after the decoy and whatever text was put above it. A greeting is a
// line or two: 4 KiB is room for it, and keeps a plain text's first output and first failure from
// waiting long for a caller who feeds it piece by piece.
enum class TextFormat { Undecided, Plain, Checked };
constexpr size_t kFormatSniffBytes = 4 * 1024;

struct verbit_decoder {
  LibraryRun run;
  TextScan scan;
  TextFormat format = TextFormat::Undecided;
  std::string sniffed;
  // Made only for a checked text: its ring of words is some 100 KB, which a short plain text's
  // call would make and free for nothing.
  std::unique_ptr<CheckedDecoder> checked;
};

namespace {

// Picks the status for a stopped decode. A write error is tested first because it too makes the
// decoding stop, and would otherwise be reported as damaged text.
verbit_status decode_failure(verbit_decoder& decoder) {
  RunState& state = decoder.run.state;
  verbit_status code;
  if (state.output.error != 0) {
    code = fail_for_write(decoder.run);
  } else if (state.unknown_word_number > 0) {
    // The word, its line and its number are copied into the record so that a caller can use them
    // without parsing the message.
    verbit_error error = make_error(VERBIT_ERROR_WORD_NOT_FOUND, state.failure);
    error.has_word = true;
    error.word = state.unknown_word;
    error.line = state.unknown_word_line;
    error.word_number = state.unknown_word_number;
    code = keep_failure(decoder.run, std::move(error));
  } else {
    code = keep_failure(decoder.run, VERBIT_ERROR_DAMAGED);
  }
  // What the run still holds goes on only when the caller asked for it.
  if (decoder.run.options.keep_partial != 0) {
    // The result is ignored on purpose: the code is already chosen, and a failed write here must
    // not replace the reason the decoding stopped.
    flush_output(state.output);
  } else {
    drop_output(state.output);
  }
  return code;
}

verbit_status feed_format(verbit_decoder& decoder, const unsigned char* bytes, size_t size) {
  RunState& state = decoder.run.state;
  // A plain text is scanned where the caller's bytes stand, in blocks long enough for a long
  // piece a thread; a checked text is read by one thread, through the input block.
  if (decoder.format == TextFormat::Plain) {
    if (decode_bytes(state, decoder.scan, bytes, size) != kStatusOk) return decode_failure(decoder);
    if (!flush_output(state.output)) return fail_for_write(decoder.run);
    return VERBIT_OK;
  }
  while (size > 0) {
    size_t taken = take_input(state.input, bytes, size);
    bytes += taken;
    size -= taken;
    int status = decoder.format == TextFormat::Checked ? checked_decode_fed(state, *decoder.checked) : decode_fed(state, decoder.scan);
    if (status != kStatusOk) return decode_failure(decoder);
  }
  return VERBIT_OK;
}

// A marker in the first bytes makes a checked text, unless a word of the dictionary holds it: no
// checked text is written with such a list, and its plain texts may hold the word.
bool reads_as_checked(verbit_decoder& decoder, const unsigned char* bytes, size_t size) {
  return holds_checked_marker(bytes, size) && !dictionary_holds_marker(*decoder.run.state.dictionary);
}

void choose_format(verbit_decoder& decoder, TextFormat format) {
  decoder.format = format;
  if (format == TextFormat::Checked) {
    decoder.checked = std::make_unique<CheckedDecoder>();
    start_checked_decoder(decoder.run.state, *decoder.checked);
  }
}

// Hands the held first bytes on once the format is known; at_end: no more bytes come.
verbit_status pass_sniffed(verbit_decoder& decoder, bool at_end) {
  const unsigned char* held = reinterpret_cast<const unsigned char*>(decoder.sniffed.data());
  if (reads_as_checked(decoder, held, decoder.sniffed.size()) ||
      (at_end && reads_as_checked(decoder, reinterpret_cast<const unsigned char*>((decoder.sniffed + "\n").data()), decoder.sniffed.size() + 1))) {
    choose_format(decoder, TextFormat::Checked);
  } else if (at_end || decoder.sniffed.size() >= kFormatSniffBytes) {
    choose_format(decoder, TextFormat::Plain);
  } else {
    return VERBIT_OK;
  }
  std::string bytes = std::move(decoder.sniffed);
  decoder.sniffed.clear();
  return feed_format(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

verbit_status feed(verbit_decoder& decoder, const unsigned char* bytes, size_t size) {
  RunState& state = decoder.run.state;
  verbit_status status = VERBIT_OK;
  if (decoder.format == TextFormat::Undecided && decoder.sniffed.empty() && size >= kFormatSniffBytes) {
    // A first piece long enough tells the format by itself, as it would once held: it is read
    // where it stands, not copied aside first.
    choose_format(decoder, reads_as_checked(decoder, bytes, size) ? TextFormat::Checked : TextFormat::Plain);
    status = feed_format(decoder, bytes, size);
  } else if (decoder.format == TextFormat::Undecided) {
    decoder.sniffed.append(reinterpret_cast<const char*>(bytes), size);
    status = pass_sniffed(decoder, false);
  } else {
    status = feed_format(decoder, bytes, size);
  }
  if (status != VERBIT_OK) return status;
  if (!flush_output(state.output)) return fail_for_write(decoder.run);
  return VERBIT_OK;
}

verbit_status finish(verbit_decoder& decoder) {
  RunState& state = decoder.run.state;
  decoder.run.finished = true;
  if (decoder.format == TextFormat::Undecided) {
    verbit_status status = pass_sniffed(decoder, true);
    if (status != VERBIT_OK) return status;
  }
  int status = decoder.format == TextFormat::Checked ? finish_checked_decoder(state, *decoder.checked) : finish_decoder(state, decoder.scan);
  if (status != kStatusOk) return decode_failure(decoder);
  if (!flush_output(state.output)) return fail_for_write(decoder.run);
  return VERBIT_OK;
}

}  // namespace

extern "C" {

verbit_status verbit_decoder_new(const verbit_dictionary* dictionary, const verbit_options* options, verbit_write_fn write,
                                 void* write_context, verbit_decoder** decoder, verbit_error** error) {
  if (decoder == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No place for the decoder was given.\n");
  *decoder = nullptr;
  verbit_options read;
  std::string refusal = read_options(options, read);
  if (refusal.empty()) refusal = check_options(read);
  if (!refusal.empty()) return hand_out_error(error, VERBIT_ERROR_USAGE, refusal);
  return guarded(
      [&]() -> verbit_status {
        Dictionary& source = dictionary_for_run(dictionary);
        verbit_error refused;
        if (accept_for_decoding(source, refused) != VERBIT_OK) return hand_out_error(error, refused);
        auto* made = new verbit_decoder;
        set_up_run(made->run, read, write, write_context);
        attach_for_run(made->run.state, source);
        start_decoder(made->run.state, made->scan);
        *decoder = made;
        if (error != nullptr) *error = nullptr;
        return VERBIT_OK;
      },
      [&] {
        return hand_out_error(error, VERBIT_ERROR_MEMORY,
                              "Cannot allocate memory while reading " + input_label(read.input_name) + ".\n");
      });
}

verbit_status verbit_decoder_feed(verbit_decoder* decoder, const void* bytes, size_t size) {
  if (decoder == nullptr) return VERBIT_ERROR_USAGE;
  verbit_status callable = begin_call(decoder->run);
  if (callable != VERBIT_OK) return callable;
  if (bytes == nullptr && size > 0)
    return end_call(decoder->run, keep_failure(decoder->run, make_error(VERBIT_ERROR_USAGE, "No text was given.\n")));
  verbit_status status = guarded([&] { return feed(*decoder, static_cast<const unsigned char*>(bytes), size); },
                                 [&] { return fail_for_memory(decoder->run); });
  return end_call(decoder->run, status);
}

verbit_status verbit_decoder_finish(verbit_decoder* decoder) {
  if (decoder == nullptr) return VERBIT_ERROR_USAGE;
  verbit_status callable = begin_call(decoder->run);
  if (callable != VERBIT_OK) return callable;
  verbit_status status = guarded([&] { return finish(*decoder); }, [&] { return fail_for_memory(decoder->run); });
  return end_call(decoder->run, status);
}

verbit_status verbit_decoder_reset(verbit_decoder* decoder) {
  if (decoder == nullptr) return VERBIT_ERROR_USAGE;
  if (refuse_inside_call(decoder->run) != VERBIT_OK) return decoder->run.error.code;
  return guarded(
      [&] {
        restart_run(decoder->run);
        // The carried word's room stays; the rest of the scan starts again.
        std::string carried = std::move(decoder->scan.carried);
        carried.clear();
        decoder->scan = TextScan{};
        decoder->scan.carried = std::move(carried);
        start_decoder(decoder->run.state, decoder->scan);
        // The next text's format is told from its own first bytes.
        decoder->format = TextFormat::Undecided;
        decoder->sniffed.clear();
        decoder->checked.reset();
        return VERBIT_OK;
      },
      [&] { return fail_for_memory(decoder->run); });
}

// Neither this nor verbit_decoder_take asks check_callable, so both can be called after finish or
// after a failure.
size_t verbit_decoder_pending(const verbit_decoder* decoder) {
  return decoder != nullptr ? pending_output(decoder->run.state.output) : 0;
}

size_t verbit_decoder_take(verbit_decoder* decoder, void* into, size_t room) {
  if (decoder == nullptr || (into == nullptr && room > 0)) return 0;
  if (refuse_inside_call(decoder->run) != VERBIT_OK) return 0;
  return take_output(decoder->run.state.output, into, room);
}

// The record belongs to the decoder and is gone once that is freed; copy what is needed first.
const verbit_error* verbit_decoder_error(const verbit_decoder* decoder) {
  if (decoder == nullptr || decoder->run.error.code == VERBIT_OK) return nullptr;
  return &decoder->run.error;
}

size_t verbit_decoder_corrections(const verbit_decoder* decoder) {
  if (decoder == nullptr || decoder->format != TextFormat::Checked) return 0;
  return decoder->checked->corrections.size();
}

int verbit_decoder_correction(const verbit_decoder* decoder, size_t i, int64_t* line, const char** found,
                              const char** corrected) {
  if (i >= verbit_decoder_corrections(decoder)) return -1;
  const CheckedCorrection& c = decoder->checked->corrections[i];
  if (line != nullptr) *line = c.line;
  if (found != nullptr) *found = c.found.c_str();
  if (corrected != nullptr) *corrected = c.corrected_text.c_str();
  return 0;
}

// Null is allowed, and the driver relies on it: it frees its encoder and decoder alike, though a
// run makes at most one.
void verbit_decoder_free(verbit_decoder* decoder) { delete decoder; }

}  // extern "C"
