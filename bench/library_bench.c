/* library_bench.c: the C API's side of bench/library. Times verbit's own word list through
 * verbit.h, in the process, and prints the seconds of each run as a JSON list.
 *
 *   library_bench file-encode|file-decode INPUT OUTPUT RUNS   streamed from one file to another
 *   library_bench whole-encode|whole-decode INPUT OUTPUT RUNS the file read whole, one call, written
 *   library_bench call-encode|call-decode INPUT CALLS RUNS    one-call helper on INPUT in memory,
 *                                                             CALLS calls a run (seconds per call)
 *   library_bench list-encode|list-whole LIST INPUT RUNS      LIST loaded for encoding only, as -E
 *                                                             -F loads it, or whole, and INPUT
 *                                                             encoded with it
 *
 * The file modes do what verbit -E and -D do: read the input in blocks, feed the encoder or
 * decoder, and write its output as it comes; the dictionary is loaded in each run, as the command
 * line loads it. The call modes pass no dictionary, which is verbit's own list, as the Python and
 * JavaScript benchmarks call encode and decode with none. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "verbit.h"

/* The pieces the Python package's encode_file feeds, so that every side streams alike. */
enum { kBlockSize = 1 << 18 };

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void fail(const char *what, const verbit_error *error) {
  fprintf(stderr, "library_bench: %s%s%s", what, error ? ": " : "\n", error ? verbit_error_message(error) : "");
  exit(1);
}

static int write_to_file(void *context, const char *bytes, size_t size) {
  return fwrite(bytes, 1, size, (FILE *)context) == size ? 0 : 5; /* EIO */
}

static void stream_file(int encoding, const char *input_path, const char *output_path) {
  FILE *in = fopen(input_path, "rb");
  FILE *out = fopen(output_path, "wb");
  if (in == NULL || out == NULL) fail("cannot open the input or the output", NULL);
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  verbit_dictionary *dictionary = NULL;
  verbit_error *error = NULL;
  if (verbit_dictionary_builtin(encoding ? VERBIT_ENCODE_ONLY : VERBIT_DECODE_ONLY, &options, &dictionary, &error))
    fail("the built-in list", error);
  static char block[kBlockSize];
  size_t got;
  if (encoding) {
    verbit_encoder *encoder = NULL;
    if (verbit_encoder_new(dictionary, &options, write_to_file, out, &encoder, &error)) fail("encoder", error);
    while ((got = fread(block, 1, sizeof block, in)) > 0)
      if (verbit_encoder_feed(encoder, block, got)) fail("encoding", verbit_encoder_error(encoder));
    if (verbit_encoder_finish(encoder)) fail("encoding", verbit_encoder_error(encoder));
    verbit_encoder_free(encoder);
  } else {
    verbit_decoder *decoder = NULL;
    if (verbit_decoder_new(dictionary, &options, write_to_file, out, &decoder, &error)) fail("decoder", error);
    while ((got = fread(block, 1, sizeof block, in)) > 0)
      if (verbit_decoder_feed(decoder, block, got)) fail("decoding", verbit_decoder_error(decoder));
    if (verbit_decoder_finish(decoder)) fail("decoding", verbit_decoder_error(decoder));
    verbit_decoder_free(decoder);
  }
  verbit_dictionary_free(dictionary);
  if (ferror(in) || fclose(in) != 0 || fclose(out) != 0) fail("reading or writing the files", NULL);
}

static char *read_whole(const char *path, size_t *size) {
  FILE *in = fopen(path, "rb");
  if (in == NULL) fail("cannot open the input", NULL);
  size_t room = 1 << 20, used = 0, got;
  char *bytes = malloc(room);
  while (bytes != NULL && (got = fread(bytes + used, 1, room - used, in)) > 0) {
    used += got;
    if (used == room) bytes = realloc(bytes, room *= 2);
  }
  if (bytes == NULL) fail("out of memory", NULL);
  fclose(in);
  *size = used;
  return bytes;
}

static double time_calls(int encoding, const verbit_dictionary *dictionary, const char *input, size_t size,
                         long calls) {
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  verbit_error *error = NULL;
  double start = now();
  for (long i = 0; i < calls; ++i) {
    void *result = NULL;
    size_t result_size = 0;
    verbit_status status = encoding
                               ? verbit_encode(dictionary, &options, input, size, (char **)&result, &result_size, &error)
                               : verbit_decode(dictionary, &options, input, size, &result, &result_size, &error);
    if (status != VERBIT_OK) fail(encoding ? "encoding" : "decoding", error);
    verbit_free(result);
  }
  return (now() - start) / (double)calls;
}

static void whole_file(int encoding, const char *input_path, const char *output_path) {
  size_t size = 0, result_size = 0;
  char *input = read_whole(input_path, &size);
  void *result = NULL;
  verbit_error *error = NULL;
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  verbit_status status = encoding ? verbit_encode(NULL, &options, input, size, (char **)&result, &result_size, &error)
                                  : verbit_decode(NULL, &options, input, size, &result, &result_size, &error);
  if (status != VERBIT_OK) fail(encoding ? "encoding" : "decoding", error);
  FILE *out = fopen(output_path, "wb");
  if (out == NULL || fwrite(result, 1, result_size, out) != result_size || fclose(out) != 0)
    fail("cannot write the output", NULL);
  verbit_free(result);
  free(input);
}

static void list_encode(const char *list_path, unsigned flags, const char *input_path) {
  size_t size = 0;
  char *input = read_whole(input_path, &size);
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  verbit_dictionary *dictionary = NULL;
  verbit_error *error = NULL;
  if (verbit_dictionary_load_file(list_path, flags, &options, &dictionary, &error))
    fail("the word list", error);
  char *text = NULL;
  size_t text_size = 0;
  if (verbit_encode(dictionary, &options, input, size, &text, &text_size, &error)) fail("encoding", error);
  verbit_free(text);
  verbit_dictionary_free(dictionary);
  free(input);
}

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: library_bench file-encode|file-decode|whole-encode|whole-decode INPUT OUTPUT RUNS\n"
                    "       library_bench call-encode|call-decode INPUT CALLS RUNS\n"
                    "       library_bench list-encode|list-whole LIST INPUT RUNS\n");
    return 2;
  }
  const char *mode = argv[1];
  int encoding = strstr(mode, "encode") != NULL;
  long runs = strtol(argv[4], NULL, 10);
  printf("[");
  if (strncmp(mode, "file-", 5) == 0 || strncmp(mode, "whole-", 6) == 0) {
    for (long run = 0; run < runs; ++run) {
      double start = now();
      if (mode[0] == 'f') stream_file(encoding, argv[2], argv[3]);
      else whole_file(encoding, argv[2], argv[3]);
      printf("%s%.6f", run ? ", " : "", now() - start);
    }
  } else if (strncmp(mode, "list-", 5) == 0) {
    for (long run = 0; run < runs; ++run) {
      double start = now();
      list_encode(argv[2], encoding ? VERBIT_ENCODE_ONLY : 0, argv[3]);
      printf("%s%.6f", run ? ", " : "", now() - start);
    }
  } else {
    size_t size = 0;
    char *input = read_whole(argv[2], &size);
    long calls = strtol(argv[3], NULL, 10);
    for (long run = 0; run < runs; ++run)
      printf("%s%.9f", run ? ", " : "", time_calls(encoding, NULL, input, size, calls));
    free(input);
  }
  printf("]\n");
  return 0;
}
