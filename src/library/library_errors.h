// The library's failures: the verbit_error record, the status codes the core's failures map to,
// and the boundary that keeps exceptions inside.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "verbit.h"

struct verbit_error {
  verbit_status code = VERBIT_OK;
  std::string message;
  bool has_word = false;
  std::string word;
  int64_t line = 0;
  int64_t word_number = 0;
  int system = 0;
};

// A new error for an object-making call's `error` out parameter (which may be NULL); returns code.
verbit_status hand_out_error(verbit_error** out, const verbit_error& error);
verbit_status hand_out_error(verbit_error** out, verbit_status code, const std::string& message);
verbit_error make_error(verbit_status code, const std::string& message, int system = 0);

// Runs body, turning memory that runs out into VERBIT_ERROR_MEMORY through on_memory: no exception
// leaves a C function.
template <typename Body, typename OnMemory>
verbit_status guarded(Body body, OnMemory on_memory) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  } catch (...) {
  }
  try {
    return on_memory();
  } catch (...) {
    return VERBIT_ERROR_MEMORY;
  }
}
