// Writing beside and renaming is what makes the output whole or absent: a rename within one folder
// replaces the name in one step, so no reader ever sees half a file under it.
#include "driver/output_file.h"

#include <cerrno>

#include "driver/driver_run.h"

int open_output_file(DriverRun& run, OutputFile& output, const char* name, const char* what, FILE*& file) {
  output.name = name;
  output.target = look_at_output(name);
  errno = 0;
  if (output.target.kind == OutputKind::InPlace) {
    file = open_descriptor_named(name);
    if (file == nullptr) file = std::fopen(name, "wb");
  } else {
    file = create_file_beside(output.target.target, output.temp_name, output.target);
    if (file == nullptr) output.temp_name.clear();
    // A folder that takes no new file may still hold a file one can write: it is written in place.
    if (file == nullptr && output.target.kind == OutputKind::Replaceable && (errno == EACCES || errno == EPERM))
      file = std::fopen(name, "wb");
  }
  if (file == nullptr) {
    int error = errno != 0 ? errno : EIO;
    return fail(run, "Cannot open %s %s: %s\n", what, escaped_name(name).c_str(), system_reason(error));
  }
  return kExitOk;
}

int commit_output_file(DriverRun& run, OutputFile& output, const char* what) {
  if (output.temp_name.empty()) return kExitOk;
  if (!replace_file(output.temp_name, output.target.target)) {
    int error = errno != 0 ? errno : EIO;
    discard_output_file(output, nullptr);
    return fail(run, "Cannot write %s %s: %s\n", what, escaped_name(output.name).c_str(), system_reason(error));
  }
  output.temp_name.clear();
  return kExitOk;
}

bool discard_output_file(OutputFile& output, FILE* still_open) {
  if (output.temp_name.empty()) return false;
  if (still_open != nullptr) std::fclose(still_open);
  remove_file(output.temp_name);
  output.temp_name.clear();
  return true;
}
