// The joiner of a message's parts behind verbit.h: one run for the joined data, one run a part on
// the same dictionary, fed by the caller input by input.
#include "cover/checked_parts.h"
#include "library/library_dictionary.h"
#include "library/library_options.h"
#include "library/library_runs.h"

// Joins a message whose parts arrive on several inputs. verbit_parts_new checks its arguments,
// then sets up one run for the joined output and one RunState for each input, all attached to the
// same dictionary. A feed hands a piece of one input to the join and flushes what the joined run
// has ready; finish closes the join, after which further feeds are refused. Both work between
// begin_call and end_call, so the first failure stays in run.error, where verbit_parts_error finds
// it.
struct verbit_parts {
  LibraryRun run;
  PartsJoin join;
};

namespace {

// An output error is looked for first, so that a sink that failed is reported as a write failure
// and not as damaged text.
verbit_status join_failure(verbit_parts& parts) {
  RunState& state = parts.run.state;
  if (state.output.error != 0) return fail_for_write(parts.run);
  verbit_status code = keep_failure(parts.run, VERBIT_ERROR_DAMAGED);
  // The code is settled before this choice, so whatever the flush does, the caller still gets the
  // failure that stopped the join.
  if (parts.run.options.keep_partial != 0) {
    flush_output(state.output);
  } else {
    drop_output(state.output);
  }
  return code;
}

verbit_status feed(verbit_parts& parts, int input, const unsigned char* bytes, size_t size) {
  RunState& state = parts.run.state;
  if (parts_join_fed(state, parts.join, static_cast<size_t>(input), bytes, size) != kStatusOk) return join_failure(parts);
  if (!flush_output(state.output)) return fail_for_write(parts.run);
  return VERBIT_OK;
}

verbit_status finish(verbit_parts& parts) {
  RunState& state = parts.run.state;
  // Set before the join is closed, so a finish that fails uses up the run as well.
  parts.run.finished = true;
  if (finish_parts_join(state, parts.join) != kStatusOk) return join_failure(parts);
  if (!flush_output(state.output)) return fail_for_write(parts.run);
  return VERBIT_OK;
}

void add_input(verbit_parts& parts, Dictionary& dictionary, const verbit_options& options, const char* name) {
  auto input = std::make_unique<PartInput>();
  input->name = name != nullptr ? name : "-";
  // An input's state takes only the message settings and the repairs flag; line length, threads
  // and the sink belong to the joined run.
  take_message_settings(input->state, options);
  input->state.repairs = options.repairs != 0;
  attach_for_run(input->state, dictionary);
  parts.join.inputs.push_back(std::move(input));
}

}  // namespace

extern "C" {

verbit_status verbit_parts_new(const verbit_dictionary* dictionary, const verbit_options* options, int inputs,
                               const char* const* input_names, verbit_write_fn write, void* write_context,
                               verbit_parts** parts, verbit_error** error) {
  // Past this check *parts is null on every failure, because the handle is stored only once the
  // joiner is fully set up.
  if (parts == nullptr) return hand_out_error(error, VERBIT_ERROR_USAGE, "No place for the joiner was given.\n");
  *parts = nullptr;
  if (inputs < 1 || inputs > 4 * kMostParts)
    return hand_out_error(error, VERBIT_ERROR_USAGE,
                          "Parts are joined from 1 to " + std::to_string(4 * kMostParts) + " inputs, not " +
                              std::to_string(inputs) + ".\n");
  verbit_options read;
  std::string refusal = read_options(options, read);
  if (refusal.empty()) refusal = check_options(read);
  if (!refusal.empty()) return hand_out_error(error, VERBIT_ERROR_USAGE, refusal);
  return guarded(
      [&]() -> verbit_status {
        Dictionary& source = dictionary_for_run(dictionary);
        verbit_error refused;
        if (accept_for_decoding(source, refused) != VERBIT_OK) return hand_out_error(error, refused);
        auto* made = new verbit_parts;
        set_up_run(made->run, read, write, write_context);
        attach_for_run(made->run.state, source);
        // Both the array of names and a single entry may be null, which gives "-". The position
        // here is the number verbit_parts_feed takes as input.
        for (int i = 0; i < inputs; ++i) add_input(*made, source, read, input_names != nullptr ? input_names[i] : nullptr);
        start_parts_join(made->run.state, made->join);
        *parts = made;
        if (error != nullptr) *error = nullptr;
        return VERBIT_OK;
      },
      [&] { return hand_out_error(error, VERBIT_ERROR_MEMORY, "Cannot allocate memory while joining parts.\n"); });
}

verbit_status verbit_parts_feed(verbit_parts* parts, int input, const void* bytes, size_t size) {
  if (parts == nullptr) return VERBIT_ERROR_USAGE;
  verbit_status callable = begin_call(parts->run);
  if (callable != VERBIT_OK) return callable;
  // Null bytes are accepted with size 0. With 3 inputs, 0 to 2 are valid and 3 is refused; the
  // refusal is kept like any failure, so later feeds return it too. It leaves through end_call
  // because in_call is already set.
  if ((bytes == nullptr && size > 0) || input < 0 || static_cast<size_t>(input) >= parts->join.inputs.size())
    return end_call(parts->run, keep_failure(parts->run, make_error(VERBIT_ERROR_USAGE, "No text or no such input was given.\n")));
  verbit_status status = guarded([&] { return feed(*parts, input, static_cast<const unsigned char*>(bytes), size); },
                                 [&] { return fail_for_memory(parts->run); });
  return end_call(parts->run, status);
}

verbit_status verbit_parts_finish(verbit_parts* parts) {
  if (parts == nullptr) return VERBIT_ERROR_USAGE;
  verbit_status callable = begin_call(parts->run);
  if (callable != VERBIT_OK) return callable;
  verbit_status status = guarded([&] { return finish(*parts); }, [&] { return fail_for_memory(parts->run); });
  return end_call(parts->run, status);
}

// The result points into the joiner, so it must not be used after verbit_parts_free.
const verbit_error* verbit_parts_error(const verbit_parts* parts) {
  if (parts == nullptr || parts->run.error.code == VERBIT_OK) return nullptr;
  return &parts->run.error;
}

void verbit_parts_free(verbit_parts* parts) { delete parts; }

}  // extern "C"
