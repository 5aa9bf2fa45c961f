// Writing beside and renaming is what makes the output whole or absent: a rename within one folder
// replaces the name in one step, so no reader ever sees half a file under it.
#include "driver/output_file.h"

#include <cerrno>

#include "driver/driver_run.h"

namespace {

int refuse_output(DriverRun& run, const char* what, const char* name, int error) {
  return fail(run, "Cannot open %s %s: %s\n", what, escaped_name(name).c_str(), system_reason(error));
}

}  // namespace

int open_output_file(DriverRun& run, OutputFile& output, const char* name, const char* what, FILE*& file) {
  output.name = name;
  output.target = look_at_output(name, run.closed_standard_streams);
  OutputTarget& target = output.target;
  if (target.error != 0) return refuse_output(run, what, name, target.error);
  errno = 0;
  switch (target.kind) {
    case OutputKind::Descriptor:
      if (target.descriptor <= 2 && (run.closed_standard_streams & (1u << target.descriptor)) != 0)
        return refuse_output(run, what, name, EBADF);
      file = open_descriptor(target.descriptor);
      break;
    case OutputKind::InPlace: file = target.in_place; break;
    case OutputKind::Missing:
    case OutputKind::Replaceable:
      // A folder that takes no new file fails the run here, before anything is written: writing the
      // file in place instead would leave it emptied by a run that fails.
      file = create_file_beside(target, output.temp_name);
      if (file == nullptr) output.temp_name.clear();
      break;
  }
  target.in_place = nullptr;
  if (file == nullptr) {
    int error = errno != 0 ? errno : EIO;
    forget_output(target);
    return refuse_output(run, what, name, error);
  }
  return kExitOk;
}

int close_output_file(OutputFile& output, FILE* file) {
  int error = 0;
  if (!output.temp_name.empty()) error = sync_file(file);
  errno = 0;
  if (std::fflush(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  // fclose releases the FILE even when it fails.
  errno = 0;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

int commit_output_file(DriverRun& run, OutputFile& output, const char* what) {
  if (output.temp_name.empty()) {
    forget_output(output.target);
    return kExitOk;
  }
  if (!replace_file(output.target, output.temp_name)) {
    int error = errno != 0 ? errno : EIO;
    discard_output_file(output, nullptr);
    return fail(run, "Cannot write %s %s: %s\n", what, escaped_name(output.name).c_str(), system_reason(error));
  }
  output.temp_name.clear();
  forget_output(output.target);
  return kExitOk;
}

bool discard_output_file(OutputFile& output, FILE* still_open) {
  if (output.temp_name.empty()) {
    forget_output(output.target);
    return false;
  }
  if (still_open != nullptr) std::fclose(still_open);
  remove_file(output.target, output.temp_name);
  output.temp_name.clear();
  forget_output(output.target);
  return true;
}
