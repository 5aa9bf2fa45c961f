// The dictionary is read whole, in large blocks, so that loading costs one pass over the file.
// Words are then cut out of the block by the same 4096-byte line reads a line reader would make.
#include "dictionary/dictionary_file.h"

#include <cerrno>

#include "common/messages.h"

int read_dictionary_file(RunState& state, FILE* dictionary) {
  std::vector<char>& text = state.reader.text;
  size_t size = 0;
  for (;;) {
    if (text.size() - size < kStreamBlockSize) text.resize(size + kStreamBlockSize);
    errno = 0;
    size_t got = std::fread(text.data() + size, 1, text.size() - size, dictionary);
    size += got;
    if (got == 0) break;
  }
  text.resize(size);
  if (std::ferror(dictionary)) {
    int error = errno != 0 ? errno : EIO;
    return fail(state, "Cannot read word list file %s: %s\n", state.dictionary_name, reason_text(error));
  }
  state.reader.next_line = 0;
  state.reader.need_line = true;
  return kStatusOk;
}
