/* consumer.c: a C program built against an installed libverbit, as a user builds one, through
 * pkg-config or find_package(verbit). It reads standard input and writes standard output.
 *
 *   consumer encode   the data as a cover text at a fixed clock second, fed in pieces of odd
 *                     sizes to a streaming encoder; the text must equal verbit_encode's, and
 *                     verbit_decode must give the data back
 *   consumer decode   the cover text as data, through a decoder without a write callback
 *
 * A failure prints the library's message, as the command line would, and exits with 2. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <verbit.h>

struct buffer {
  char *bytes;
  size_t size;
};

static int append(void *context, const char *bytes, size_t size) {
  struct buffer *buffer = context;
  char *grown = realloc(buffer->bytes, buffer->size + size + 1);
  if (grown == NULL) return ENOMEM;
  memcpy(grown + buffer->size, bytes, size);
  buffer->bytes = grown;
  buffer->size += size;
  return 0;
}

static struct buffer read_all(FILE *file) {
  struct buffer input = {NULL, 0};
  char piece[4096];
  size_t got;
  while ((got = fread(piece, 1, sizeof piece, file)) > 0) {
    if (append(&input, piece, got) != 0) exit(3);
  }
  if (input.bytes == NULL && append(&input, "", 0) != 0) exit(3);
  return input;
}

static int failed(const verbit_error *error) {
  fputs(error != NULL ? verbit_error_message(error) : "no error given\n", stderr);
  return 2;
}

static int encode(struct buffer data) {
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  options.clock_seconds = 1767225600;
  options.line_length = 50;

  struct buffer streamed = {NULL, 0};
  verbit_encoder *encoder = NULL;
  verbit_error *error = NULL;
  if (verbit_encoder_new(NULL, &options, append, &streamed, &encoder, &error) != VERBIT_OK) return failed(error);
  size_t at = 0, piece = 1;
  while (at < data.size) {
    size_t size = piece < data.size - at ? piece : data.size - at;
    if (verbit_encoder_feed(encoder, data.bytes + at, size) != VERBIT_OK) return failed(verbit_encoder_error(encoder));
    at += size;
    piece = piece * 3 + 1;
  }
  if (verbit_encoder_finish(encoder) != VERBIT_OK) return failed(verbit_encoder_error(encoder));
  verbit_encoder_free(encoder);

  char *text = NULL;
  size_t text_size = 0;
  if (verbit_encode(NULL, &options, data.bytes, data.size, &text, &text_size, &error) != VERBIT_OK) return failed(error);
  if (text_size != streamed.size || memcmp(text, streamed.bytes, text_size) != 0 || text[text_size] != '\0') {
    fputs("the streamed text differs from verbit_encode's\n", stderr);
    return 1;
  }
  void *back = NULL;
  size_t back_size = 0;
  if (verbit_decode(NULL, &options, text, text_size, &back, &back_size, &error) != VERBIT_OK) return failed(error);
  if (back_size != data.size || memcmp(back, data.bytes, data.size) != 0) {
    fputs("verbit_decode did not give the data back\n", stderr);
    return 1;
  }
  fwrite(text, 1, text_size, stdout);
  verbit_free(text);
  verbit_free(back);
  free(streamed.bytes);
  return 0;
}

static int decode(struct buffer text) {
  verbit_dictionary *words = NULL;
  verbit_decoder *decoder = NULL;
  verbit_error *error = NULL;
  if (verbit_dictionary_builtin(VERBIT_DECODE_ONLY, NULL, &words, &error) != VERBIT_OK) return failed(error);
  if (verbit_dictionary_word_count(words) != 72514 || verbit_dictionary_bits_per_word(words) != 16) {
    fputs("the built-in list is not verbit's own\n", stderr);
    return 1;
  }
  if (verbit_decoder_new(words, NULL, NULL, NULL, &decoder, &error) != VERBIT_OK) return failed(error);
  verbit_status status = verbit_decoder_feed(decoder, text.bytes, text.size);
  if (status == VERBIT_OK) status = verbit_decoder_finish(decoder);
  char out[1000];
  size_t got;
  while ((got = verbit_decoder_take(decoder, out, sizeof out)) > 0) fwrite(out, 1, got, stdout);
  if (status != VERBIT_OK) return failed(verbit_decoder_error(decoder));
  verbit_decoder_free(decoder);
  verbit_dictionary_free(words);
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2 || (strcmp(argv[1], "encode") != 0 && strcmp(argv[1], "decode") != 0)) {
    fputs("usage: consumer encode|decode < input > output\n", stderr);
    return 3;
  }
  if (strcmp(verbit_version(), VERBIT_TEST_VERSION) != 0) {
    fprintf(stderr, "verbit_version() is %s, not %s\n", verbit_version(), VERBIT_TEST_VERSION);
    return 1;
  }
  struct buffer input = read_all(stdin);
  int status = strcmp(argv[1], "encode") == 0 ? encode(input) : decode(input);
  free(input.bytes);
  return fflush(stdout) == 0 ? status : 2;
}
