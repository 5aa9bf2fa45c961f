// A library run fails once: its first error stays, and every later call returns its code. A write
// failure and memory that runs out get the command line's messages here.
#include "library/library_runs.h"

#include "common/messages.h"
#include "library/library_dictionary.h"
#include "library/library_options.h"

// Sets up a run, makes it new again, and turns what goes wrong into the code its caller sees. The
// work of a call belongs between begin_call and end_call, and must not start unless begin_call
// gives VERBIT_OK. Failures all go through keep_failure, which stores only the first, so a run
// stays failed until restart_run clears the error.
void set_up_run(LibraryRun& run, const verbit_options& options, verbit_write_fn write,
                void* write_context) {
  run.options = options;
  run.write = write;
  run.write_context = write_context;
  RunState& state = run.state;
  take_message_settings(state, options);
  state.line_length = options.line_length;
  state.repairs = options.repairs != 0;
  state.threads = options.threads;
  run.input_name = options.input_name != nullptr ? options.input_name : "-";
  run.output_name = options.output_name != nullptr ? options.output_name : "-";
  // The stream names point into the run's own strings, so those must not change or move while the
  // state is in use.
  state.input.name = run.input_name.c_str();
  state.output.name = run.output_name.c_str();
  state.output.sink = write;
  state.output.sink_context = write_context;
}

void restart_run(LibraryRun& run) {
  RunState& state = run.state;
  Dictionary& dictionary = *state.dictionary;
  // The streams are moved out before the state is reset, since the reset would otherwise drop the
  // blocks they hold; the dictionary is fetched above for the same reason.
  InputStream input = std::move(state.input);
  OutputStream output = std::move(state.output);
  state = RunState{};
  keep_stream_blocks(state.input, input);
  keep_stream_blocks(state.output, output);
  set_up_run(run, run.options, run.write, run.write_context);
  attach_for_run(state, dictionary);
  run.error = verbit_error{};
  run.finished = false;
}

verbit_status begin_call(LibraryRun& run) {
  // in_call stays set on this path: it belongs to the outer call, whose end_call clears it.
  if (refuse_inside_call(run) != VERBIT_OK) return run.error.code;
  if (run.error.code != VERBIT_OK) return run.error.code;
  if (run.finished) return keep_failure(run, make_error(VERBIT_ERROR_USAGE, "The run was finished already.\n"));
  run.in_call = true;
  return VERBIT_OK;
}

verbit_status end_call(LibraryRun& run, verbit_status status) {
  run.in_call = false;
  // A kept failure outranks the status, so a callback's misuse shows even when the work itself
  // returned VERBIT_OK.
  return run.error.code != VERBIT_OK ? run.error.code : status;
}

verbit_status refuse_inside_call(LibraryRun& run) {
  if (!run.in_call) return VERBIT_OK;
  return keep_failure(run, make_error(VERBIT_ERROR_USAGE, "The run was called from inside one of its own callbacks.\n"));
}

verbit_status keep_failure(LibraryRun& run, verbit_error error) {
  if (run.error.code == VERBIT_OK) run.error = std::move(error);
  return run.error.code;
}

verbit_status keep_failure(LibraryRun& run, verbit_status code) {
  return keep_failure(run, make_error(code, run.state.failure));
}

verbit_status fail_for_memory(LibraryRun& run) {
  std::string message = "Cannot allocate memory while reading " + input_label(run.state.input) + ".\n";
  return keep_failure(run, make_error(VERBIT_ERROR_MEMORY, message));
}

verbit_status fail_for_write(LibraryRun& run) {
  RunState& state = run.state;
  if (state.failure.empty())
    fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  return keep_failure(run, make_error(VERBIT_ERROR_WRITE, state.failure, state.output.error));
}
