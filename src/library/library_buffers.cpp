// The one-call helpers: a whole buffer through an encoder or a decoder into memory the library
// allocates with malloc, so that any caller (C, or a binding) frees it with verbit_free; and the
// small functions for programs that show names.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/messages.h"
#include "library/library_errors.h"
#include "library/library_options.h"

#ifndef VERBIT_VERSION
// Runs a whole buffer through a streaming encoder or decoder with one feed and one finish. Both
// write through append_bytes into a Growing held by the calling function, and hand_over then
// passes that memory to the caller. On failure the error is copied out before the run that holds
// it is freed. The result places are cleared once the arguments pass, so an early failure leaves
// null and zero there.
#define VERBIT_VERSION "unknown"
#endif

namespace {

// The result grows by doubling from a first guess at its size; a failure to grow is the write
// callback's ENOMEM. The capacity always keeps a byte free for the closing zero.
struct Growing {
  char* bytes = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  size_t first_capacity = 4096;
};

int append_bytes(void* context, const char* bytes, size_t size) {
  auto* growing = static_cast<Growing*>(context);
  if (growing->size + size + 1 > growing->capacity) {
    size_t capacity = growing->capacity == 0 ? growing->first_capacity : growing->capacity;
    while (capacity < growing->size + size + 1) capacity *= 2;
    void* bigger = std::realloc(growing->bytes, capacity);
    if (bigger == nullptr) return ENOMEM;
    growing->bytes = static_cast<char*>(bigger);
    growing->capacity = capacity;
  }
  std::memcpy(growing->bytes + growing->size, bytes, size);
  growing->size += size;
  return 0;
}

// The result, zero-terminated, or nothing (an empty result is still a buffer of one zero). When
// the first guess was more than twice too big, the rest goes back; a result in a buffer of a
// power-of-two size otherwise stays where it is, so that buffers of like sizes are used again by
// calls that follow (a WebAssembly heap never shrinks, and many odd sizes would only grow it).
bool hand_over(Growing& growing, void** result, size_t* result_size) {
  if (growing.bytes == nullptr) {
    growing.bytes = static_cast<char*>(std::malloc(1));
    if (growing.bytes == nullptr) return false;
  } else if (growing.capacity / 2 > growing.size + 1) {
    void* fitted = std::realloc(growing.bytes, growing.size + 1);
    if (fitted != nullptr) growing.bytes = static_cast<char*>(fitted);
  }
  growing.bytes[growing.size] = 0;
  *result = growing.bytes;
  if (result_size != nullptr) *result_size = growing.size;
  return true;
}

verbit_status memory_failure(verbit_error** error, const verbit_options* options) {
  verbit_options read;
  read_options(options, read);
  return hand_out_error(error, VERBIT_ERROR_MEMORY,
                        "Cannot allocate memory while reading " + input_label(read.input_name) + ".\n");
}

// A first guess at a result's size, so that a small one is one allocation and a big one grows a
// few times at most: with verbit's own list a text is some 4.7 times its data, and data under a
// quarter of its text. Smaller lists make longer texts, which grow from there. The guess is
// rounded up to a power of two from 4096.
size_t power_of_two_from(size_t guess) {
  size_t capacity = 4096;
  while (capacity < guess && capacity <= SIZE_MAX / 4) capacity *= 2;
  return capacity;
}

size_t first_text_capacity(size_t data_size) {
  return power_of_two_from(data_size < SIZE_MAX / 8 ? data_size / 4 * 21 : data_size);
}

size_t first_data_capacity(size_t text_size) { return power_of_two_from(text_size / 4); }

// A failure's record for the caller, taken from the run before it is freed.
verbit_status hand_out_run_error(verbit_error** error, const verbit_error* failure, verbit_status code) {
  if (failure == nullptr) return hand_out_error(error, code, "");
  return hand_out_error(error, *failure);
}

}  // namespace

extern "C" {

// Gives "unknown" when the build sets no VERBIT_VERSION.
const char* verbit_version(void) { return VERBIT_VERSION; }

unsigned verbit_version_number(void) { return VERBIT_VERSION_NUMBER; }

const char* verbit_status_string(verbit_status status) {
  switch (status) {
    case VERBIT_OK: return "success";
    case VERBIT_ERROR_USAGE: return "invalid use of the library";
    case VERBIT_ERROR_MEMORY: return "out of memory";
    case VERBIT_ERROR_READ: return "read failed";
    case VERBIT_ERROR_WRITE: return "write failed";
    case VERBIT_ERROR_DICTIONARY: return "dictionary unfit for the run";
    case VERBIT_ERROR_WORD_NOT_FOUND: return "word not found in the dictionary";
    case VERBIT_ERROR_DAMAGED: return "damaged or incomplete cover text";
  }
  return "unknown status";
}

// Memory must go back to the same C runtime that allocated it, which a caller linked to another
// one could not do itself. Null is ignored.
void verbit_free(void* memory) { std::free(memory); }

verbit_status verbit_encode(const verbit_dictionary* dictionary, const verbit_options* options, const void* data,
                            size_t size, char** text, size_t* text_size, verbit_error** error) {
  if (text != nullptr) *text = nullptr;
  if (text_size != nullptr) *text_size = 0;
  if (text == nullptr || (data == nullptr && size > 0))
    return hand_out_error(error, VERBIT_ERROR_USAGE, "No data or no place for the text was given.\n");
  Growing growing;
  growing.first_capacity = first_text_capacity(size);
  verbit_encoder* encoder = nullptr;
  verbit_status status = verbit_encoder_new(dictionary, options, append_bytes, &growing, &encoder, error);
  if (status != VERBIT_OK) return status;
  status = verbit_encoder_feed(encoder, data, size);
  if (status == VERBIT_OK) status = verbit_encoder_finish(encoder);
  if (status != VERBIT_OK) {
    // The only write that can fail is the growing of the result.
    const verbit_error* failure = verbit_encoder_error(encoder);
    if (failure != nullptr && failure->code == VERBIT_ERROR_WRITE) {
      status = memory_failure(error, options);
    } else {
      status = hand_out_run_error(error, failure, status);
    }
    verbit_encoder_free(encoder);
    std::free(growing.bytes);
    return status;
  }
  verbit_encoder_free(encoder);
  void* result = nullptr;
  if (!hand_over(growing, &result, text_size)) return memory_failure(error, options);
  *text = static_cast<char*>(result);
  if (error != nullptr) *error = nullptr;
  return VERBIT_OK;
}

verbit_status verbit_decode(const verbit_dictionary* dictionary, const verbit_options* options, const char* text,
                            size_t size, void** data, size_t* data_size, verbit_error** error) {
  if (data != nullptr) *data = nullptr;
  if (data_size != nullptr) *data_size = 0;
  if (data == nullptr || (text == nullptr && size > 0))
    return hand_out_error(error, VERBIT_ERROR_USAGE, "No text or no place for the data was given.\n");
  Growing growing;
  growing.first_capacity = first_data_capacity(size);
  verbit_decoder* decoder = nullptr;
  verbit_status status = verbit_decoder_new(dictionary, options, append_bytes, &growing, &decoder, error);
  if (status != VERBIT_OK) return status;
  status = verbit_decoder_feed(decoder, text, size);
  if (status == VERBIT_OK) status = verbit_decoder_finish(decoder);
  if (status != VERBIT_OK) {
    const verbit_error* failure = verbit_decoder_error(decoder);
    if (failure != nullptr && failure->code == VERBIT_ERROR_WRITE) {
      status = memory_failure(error, options);
      verbit_decoder_free(decoder);
      std::free(growing.bytes);
      return status;
    }
    status = hand_out_run_error(error, failure, status);
    verbit_decoder_free(decoder);
    verbit_options read;
    read_options(options, read);
    if (read.keep_partial != 0 && hand_over(growing, data, data_size)) return status;
    std::free(growing.bytes);
    return status;
  }
  verbit_decoder_free(decoder);
  if (!hand_over(growing, data, data_size)) return memory_failure(error, options);
  if (error != nullptr) *error = nullptr;
  return VERBIT_OK;
}

// Returns the full length of the shown name even when it was cut, as snprintf does. A caller can
// ask with room 0, then allocate one byte more than the answer.
size_t verbit_escape_name(const char* name, size_t length, char* into, size_t room) {
  try {
    std::string shown = printable_name(std::string_view(name != nullptr ? name : "", name != nullptr ? length : 0));
    if (room > 0 && into != nullptr) {
      // One byte is kept for the zero: a shown name of 10 bytes with room 8 puts 7 bytes, a zero
      // at index 7, and returns 10.
      size_t put = shown.size() < room - 1 ? shown.size() : room - 1;
      std::memcpy(into, shown.data(), put);
      into[put] = 0;
    }
    return shown.size();
  } catch (...) {
    // No exception may pass into a C caller, so a failure here becomes an empty string and length
    // 0.
    if (room > 0 && into != nullptr) into[0] = 0;
    return 0;
  }
}

}  // extern "C"
