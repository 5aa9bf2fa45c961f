/* verbit.h compiled as C89, as the oldest C programs that use it are: the options filled for the
 * caller's size, the version numbers, a status's name, and an encoder used for two texts. */
#include <stdio.h>
#include <string.h>

#include "verbit.h"

static int fail(const char *what) {
  fprintf(stderr, "c89 header test: %s\n", what);
  return 1;
}

int main(void) {
  verbit_options options;
  verbit_encoder *encoder = NULL;
  char first[4096];
  size_t first_size;
  if (verbit_options_init(&options, sizeof options) != VERBIT_OK) return fail("options refused");
  if (options.struct_size != sizeof options || options.line_length != 65) return fail("options not filled");
  if (verbit_options_init(&options, 0) != VERBIT_ERROR_USAGE) return fail("size 0 taken");
  if (verbit_version_number() != VERBIT_VERSION_NUMBER) return fail("another version");
  if (strcmp(verbit_status_string(VERBIT_ERROR_DAMAGED), "damaged or incomplete cover text") != 0)
    return fail("status name");
  options.clock_seconds = 1700000000;
  if (verbit_encoder_new(NULL, &options, NULL, NULL, &encoder, NULL) != VERBIT_OK) return fail("no encoder");
  if (verbit_encoder_feed(encoder, "abc", 3) != VERBIT_OK || verbit_encoder_finish(encoder) != VERBIT_OK)
    return fail("first text");
  first_size = verbit_encoder_take(encoder, first, sizeof first);
  if (verbit_encoder_reset(encoder) != VERBIT_OK) return fail("reset");
  if (verbit_encoder_feed(encoder, "abc", 3) != VERBIT_OK || verbit_encoder_finish(encoder) != VERBIT_OK)
    return fail("second text");
  if (verbit_encoder_pending(encoder) != first_size) return fail("the second text differs in size");
  verbit_encoder_free(encoder);
  printf("same.\n");
  return 0;
}
