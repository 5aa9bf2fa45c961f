/* verbit.h compiled as C: a round trip through the shared library with the built-in list, and an
 * unknown word's failure. The text goes to standard output for the test to see. */
#include <stdio.h>
#include <string.h>

#include "verbit.h"

int main(void) {
  verbit_options options;
  char *text = NULL;
  size_t text_size = 0;
  void *data = NULL;
  size_t data_size = 0;
  verbit_error *error = NULL;
  verbit_options_init(&options, sizeof options);
  options.clock_seconds = 1700000000;
  if (verbit_encode(NULL, &options, "hello", 5, &text, &text_size, &error) != VERBIT_OK) {
    fprintf(stderr, "encode: %s", verbit_error_message(error));
    return 1;
  }
  if (verbit_decode(NULL, &options, text, text_size, &data, &data_size, &error) != VERBIT_OK) {
    fprintf(stderr, "decode: %s", verbit_error_message(error));
    return 1;
  }
  if (data_size != 5 || memcmp(data, "hello", 5) != 0) return 1;
  if (strlen(text) != text_size) return 1;
  printf("%s", text);
  verbit_free(text);
  verbit_free(data);
  if (verbit_decode(NULL, &options, "Bolt frobnicate.\n", 17, &data, &data_size, &error) != VERBIT_ERROR_WORD_NOT_FOUND)
    return 1;
  fprintf(stderr, "%s", verbit_error_message(error));
  verbit_error_free(error);
  /* A status from a newer library than this header still has a name. */
  if (strcmp(verbit_status_string((verbit_status)99), "unknown status") != 0) return 1;
  if (verbit_version_number() != VERBIT_VERSION_NUMBER) return 1;
  return strcmp(verbit_version(), VERBIT_TEST_VERSION) == 0 ? 0 : 1; /* project()'s version */
}
