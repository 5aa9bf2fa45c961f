// The error record's accessors, and handing errors out through the optional out parameters:
// a caller that passes NULL gets the code alone.
#include "library/library_errors.h"

#include <cstring>

verbit_error make_error(verbit_status code, const std::string& message, int system) {
  verbit_error error;
  error.code = code;
  error.message = message;
  error.system = system;
  return error;
}

verbit_status hand_out_error(verbit_error** out, const verbit_error& error) {
  if (out != nullptr) {
    *out = nullptr;
    try {
      *out = new verbit_error(error);
    } catch (...) {
      // Without memory for the record the code alone tells what happened.
    }
  }
  return error.code;
}

verbit_status hand_out_error(verbit_error** out, verbit_status code, const std::string& message) {
  return hand_out_error(out, make_error(code, message));
}

extern "C" {

verbit_status verbit_error_code(const verbit_error* error) { return error != nullptr ? error->code : VERBIT_OK; }

const char* verbit_error_message(const verbit_error* error) { return error != nullptr ? error->message.c_str() : ""; }

const char* verbit_error_word(const verbit_error* error, size_t* length) {
  if (error == nullptr || !error->has_word) {
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  if (length != nullptr) *length = error->word.size();
  return error->word.c_str();
}

int64_t verbit_error_line(const verbit_error* error) { return error != nullptr ? error->line : 0; }

int64_t verbit_error_word_number(const verbit_error* error) { return error != nullptr ? error->word_number : 0; }

int verbit_error_system(const verbit_error* error) { return error != nullptr ? error->system : 0; }

void verbit_error_free(verbit_error* error) { delete error; }

}  // extern "C"
