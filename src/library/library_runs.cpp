// A library run fails once: its error stays, and every later call but the accessors is refused.
// A write failure and memory that runs out get the command line's messages here.
#include "library/library_runs.h"

#include "common/messages.h"
#include "library/library_options.h"

void set_up_run(LibraryRun& run, const verbit_options& options, verbit_write_fn write,
                void* write_context) {
  run.options = options;
  RunState& state = run.state;
  take_message_settings(state, options);
  state.line_length = options.line_length;
  state.repairs = options.repairs != 0;
  state.threads = options.threads;
  run.input_name = options.input_name != nullptr ? options.input_name : "-";
  run.output_name = options.output_name != nullptr ? options.output_name : "-";
  state.input.name = run.input_name.c_str();
  state.output.name = run.output_name.c_str();
  state.output.sink = write;
  state.output.sink_context = write_context;
}

verbit_status check_callable(LibraryRun& run) {
  if (run.error.code != VERBIT_OK) return VERBIT_ERROR_USAGE;
  if (run.finished) {
    run.error = make_error(VERBIT_ERROR_USAGE, "The run was finished already.\n");
    return VERBIT_ERROR_USAGE;
  }
  return VERBIT_OK;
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
