/* compare_runner.c: the C API's columns of the same-bytes table. Runs every case of the case file
 * through verbit.h alone, streamed in uneven pieces (--stream) or through the one-call helpers
 * (--one-call), and writes what it gave beside the other runners' results.
 *
 *   verbit_compare_runner --stream|--one-call CASES WORK
 *   verbit_compare_runner --version         the library's version
 *
 * For case NNN it reads WORK/inputs/NNN.in and writes, in WORK/c-stream or WORK/c-call, NNN.out
 * (the text, the decoded bytes or the word list, only when the call succeeded or the case asks for
 * what a failed decode gave before the failure), NNN.msg (the
 * warnings and statistics, then the failure's message: what the command line prints on standard
 * error) and NNN.result ("ok", or "error CODE", with the unknown word's facts). Paths in the case
 * file are taken from the current folder, the top of the repository. Written in C, not C++, to use
 * the interface as a C program would. */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "verbit.h"

/* Pieces of an odd size, so that feeding cuts words, UTF-8 characters and blocks anywhere. */
enum { kPieceSize = 4093 };

typedef struct Buffer {
  char *bytes;
  size_t size;
  size_t room;
} Buffer;

typedef struct Case {
  int number;
  const char *name;
  const char *direction;
  const char *dictionary;
  int64_t clock_seconds;
  int32_t line_length;
  int verbose;
  int partial; /* a failed decode hands out what it decoded before the failure */
  int repairs;
  int checked; /* encode a checked text of this strength; 0: the plain format */
  int taken; /* the case's runners include this one */
} Case;

static void die(const char *what) {
  fprintf(stderr, "verbit_compare_runner: %s\n", what);
  exit(2);
}

static int append(Buffer *buffer, const char *bytes, size_t size) {
  if (buffer->size + size + 1 > buffer->room) {
    size_t room = buffer->room ? buffer->room : 4096;
    while (room < buffer->size + size + 1) room *= 2;
    char *grown = realloc(buffer->bytes, room);
    if (grown == NULL) return ENOMEM;
    buffer->bytes = grown;
    buffer->room = room;
  }
  if (size > 0) memcpy(buffer->bytes + buffer->size, bytes, size);
  buffer->size += size;
  buffer->bytes[buffer->size] = '\0';
  return 0;
}

static int write_to_buffer(void *context, const char *bytes, size_t size) {
  return append((Buffer *)context, bytes, size);
}

static void message_to_buffer(void *context, const char *text) {
  if (append((Buffer *)context, text, strlen(text)) != 0) die("out of memory for messages");
}

static int read_file(const char *path, Buffer *into) {
  FILE *file = fopen(path, "rb");
  if (file == NULL) return -1;
  char block[65536];
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0)
    if (append(into, block, got) != 0) die("out of memory for an input");
  int failed = ferror(file);
  fclose(file);
  return failed ? -1 : 0;
}

static void write_file(const char *path, const char *bytes, size_t size) {
  FILE *file = fopen(path, "wb");
  if (file == NULL || (size > 0 && fwrite(bytes, 1, size, file) != size) || fclose(file) != 0) {
    fprintf(stderr, "verbit_compare_runner: cannot write %s\n", path);
    exit(2);
  }
}

/* into = start followed by end; a path that does not fit ends the run rather than name another file. */
static void name_file(char *into, size_t room, const char *start, const char *end) {
  size_t start_length = strlen(start), end_length = strlen(end);
  if (start_length + end_length + 1 > room) die("a path too long for the runner");
  memmove(into, start, start_length);
  memcpy(into + start_length, end, end_length + 1);
}

static const char *code_name(verbit_status status) {
  switch (status) {
    case VERBIT_OK: return "OK";
    case VERBIT_ERROR_USAGE: return "USAGE";
    case VERBIT_ERROR_MEMORY: return "MEMORY";
    case VERBIT_ERROR_READ: return "READ";
    case VERBIT_ERROR_WRITE: return "WRITE";
    case VERBIT_ERROR_DICTIONARY: return "DICTIONARY";
    case VERBIT_ERROR_WORD_NOT_FOUND: return "WORD_NOT_FOUND";
    case VERBIT_ERROR_DAMAGED: return "DAMAGED";
  }
  return "UNKNOWN";
}

/* "error CODE", and for an unknown word the word's bytes in hexadecimal, its line and number. */
static void describe_error(const verbit_error *error, Buffer *result) {
  char line[256];
  snprintf(line, sizeof line, "error %s", code_name(verbit_error_code(error)));
  append(result, line, strlen(line));
  size_t length = 0;
  const char *word = verbit_error_word(error, &length);
  if (word != NULL) {
    append(result, " word=", 6);
    for (size_t i = 0; i < length; ++i) {
      snprintf(line, sizeof line, "%02x", (unsigned char)word[i]);
      append(result, line, 2);
    }
    snprintf(line, sizeof line, " line=%lld position=%lld", (long long)verbit_error_line(error),
             (long long)verbit_error_word_number(error));
    append(result, line, strlen(line));
  }
  append(result, "\n", 1);
}

/* The fields of one case line; the input field is the comparison's business, not the runner's. */
static int parse_case(char *line, int number, const char *runner, Case *c) {
  char *fields[5] = {0};
  int count = 0;
  for (char *at = line; count < 5 && at != NULL; ++count) {
    fields[count] = at;
    at = strchr(at, '\t');
    if (at != NULL) *at++ = '\0';
  }
  if (count < 4) return -1;
  memset(c, 0, sizeof *c);
  c->number = number;
  c->name = fields[0];
  c->direction = fields[1];
  c->dictionary = fields[2];
  c->clock_seconds = 1767225600; /* the case file's default second */
  c->line_length = -1;
  c->repairs = 1;
  c->taken = 1;
  char *options = fields[4] ? fields[4] : "";
  for (char *option = strtok(options, " "); option != NULL; option = strtok(NULL, " ")) {
    if (strncmp(option, "clock=", 6) == 0) {
      c->clock_seconds = strtoll(option + 6, NULL, 10);
    } else if (strncmp(option, "line=", 5) == 0) {
      c->line_length = (int32_t)strtol(option + 5, NULL, 10);
    } else if (strcmp(option, "verbose") == 0) {
      c->verbose = 1;
    } else if (strcmp(option, "partial") == 0) {
      c->partial = 1;
    } else if (strcmp(option, "repairs=0") == 0) {
      c->repairs = 0;
    } else if (strcmp(option, "repairs=1") == 0) {
      c->repairs = 1;
    } else if (strcmp(option, "checked=light") == 0) {
      c->checked = VERBIT_CHECKED_LIGHT;
    } else if (strcmp(option, "checked=default") == 0) {
      c->checked = VERBIT_CHECKED;
    } else if (strcmp(option, "checked=heavy") == 0) {
      c->checked = VERBIT_CHECKED_HEAVY;
    } else if (strncmp(option, "runners=", 8) == 0) {
      c->taken = 0;
      char *list = option + 8;
      for (char *name = list; name != NULL && *name;) {
        char *comma = strchr(name, ',');
        size_t length = comma ? (size_t)(comma - name) : strlen(name);
        if ((length == 1 && name[0] == 'c') || (strlen(runner) == length && strncmp(name, runner, length) == 0))
          c->taken = 1;
        name = comma ? comma + 1 : NULL;
      }
    } else {
      return -1;
    }
  }
  return 0;
}

static unsigned load_flags(const Case *c, int one_call) {
  /* Streamed, the dictionary is loaded for one direction only, as the command line's -E and -D
   * load it; the one-call column loads it whole, as a program that does both would, except with
   * -V, whose statistics tell what was loaded (a whole load reports the list growing, as -E). */
  if (one_call && !c->verbose) return 0;
  if (strcmp(c->direction, "encode") == 0) return VERBIT_ENCODE_ONLY;
  if (strcmp(c->direction, "decode") == 0) return VERBIT_DECODE_ONLY;
  return 0;
}

static verbit_status load_dictionary(const Case *c, int one_call, const verbit_options *options,
                                     verbit_dictionary **dictionary, verbit_error **error) {
  unsigned flags = load_flags(c, one_call);
  if (strcmp(c->dictionary, "builtin") == 0) return verbit_dictionary_builtin(flags, options, dictionary, error);
  if (strncmp(c->dictionary, "list:", 5) == 0)
    return verbit_dictionary_load_file(c->dictionary + 5, flags, options, dictionary, error);
  if (strncmp(c->dictionary, "prose:", 6) == 0)
    return verbit_dictionary_load_file(c->dictionary + 6, flags | VERBIT_PROSE, options, dictionary, error);
  die("a dictionary field that is not builtin, list:PATH or prose:PATH");
  return VERBIT_ERROR_USAGE;
}

static int run_case(const Case *c, int one_call, const char *input_path, const char *base) {
  Buffer input = {0}, output = {0}, messages = {0}, result = {0};
  if (read_file(input_path, &input) != 0) {
    fprintf(stderr, "verbit_compare_runner: cannot read %s\n", input_path);
    free(input.bytes);
    return -1;
  }
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  if (c->line_length != -1) options.line_length = c->line_length;
  options.clock_seconds = c->clock_seconds;
  options.repairs = c->repairs;
  options.checked = c->checked;
  options.verbose = c->verbose;
  options.keep_partial = c->partial;
  options.message = message_to_buffer;
  options.message_context = &messages;

  verbit_dictionary *dictionary = NULL;
  verbit_error *error = NULL;
  const verbit_error *object_error = NULL; /* an encoder's or decoder's own */
  verbit_encoder *encoder = NULL;
  verbit_decoder *decoder = NULL;
  verbit_status status = load_dictionary(c, one_call, &options, &dictionary, &error);
  int encoding = strcmp(c->direction, "encode") == 0;
  if (status == VERBIT_OK && strcmp(c->direction, "list") == 0) {
    status = verbit_dictionary_write_list(dictionary, write_to_buffer, &output, "out", &error);
  } else if (status == VERBIT_OK && one_call && encoding) {
    char *text = NULL;
    size_t size = 0;
    status = verbit_encode(dictionary, &options, input.bytes, input.size, &text, &size, &error);
    if (status == VERBIT_OK) append(&output, text, size);
    verbit_free(text);
  } else if (status == VERBIT_OK && one_call) {
    void *data = NULL;
    size_t size = 0;
    status = verbit_decode(dictionary, &options, input.bytes, input.size, &data, &size, &error);
    if (data != NULL) append(&output, data, size);
    verbit_free(data);
  } else if (status == VERBIT_OK && encoding) {
    status = verbit_encoder_new(dictionary, &options, write_to_buffer, &output, &encoder, &error);
    for (size_t at = 0; status == VERBIT_OK && at < input.size; at += kPieceSize) {
      size_t piece = input.size - at < kPieceSize ? input.size - at : kPieceSize;
      status = verbit_encoder_feed(encoder, input.bytes + at, piece);
    }
    if (status == VERBIT_OK) status = verbit_encoder_finish(encoder);
    if (status != VERBIT_OK && encoder != NULL) object_error = verbit_encoder_error(encoder);
  } else if (status == VERBIT_OK) {
    status = verbit_decoder_new(dictionary, &options, write_to_buffer, &output, &decoder, &error);
    for (size_t at = 0; status == VERBIT_OK && at < input.size; at += kPieceSize) {
      size_t piece = input.size - at < kPieceSize ? input.size - at : kPieceSize;
      status = verbit_decoder_feed(decoder, input.bytes + at, piece);
    }
    if (status == VERBIT_OK) status = verbit_decoder_finish(decoder);
    if (status != VERBIT_OK && decoder != NULL) object_error = verbit_decoder_error(decoder);
  }

  const verbit_error *failure = error != NULL ? error : object_error;
  if (status == VERBIT_OK) {
    append(&result, "ok\n", 3);
  } else if (failure == NULL) {
    fprintf(stderr, "verbit_compare_runner: case %d (%s): status %s came with no error\n", c->number, c->name,
            code_name(status));
    append(&result, "error WITHOUT_ERROR_OBJECT\n", 27);
  } else {
    if (verbit_error_code(failure) != status)
      fprintf(stderr, "verbit_compare_runner: case %d (%s): status %s, error code %s\n", c->number, c->name,
              code_name(status), code_name(verbit_error_code(failure)));
    describe_error(failure, &result);
    const char *message = verbit_error_message(failure);
    append(&messages, message, strlen(message));
  }

  char path[4096];
  /* A failed run hands out no output, as the command line leaves no output file, unless the case
   * asks for what was decoded before the failure. */
  name_file(path, sizeof path, base, ".out");
  remove(path);
  if (status == VERBIT_OK || c->partial) write_file(path, output.bytes, output.size);
  name_file(path, sizeof path, base, ".msg");
  write_file(path, messages.bytes, messages.size);
  name_file(path, sizeof path, base, ".result");
  write_file(path, result.bytes, result.size);

  verbit_encoder_free(encoder);
  verbit_decoder_free(decoder);
  verbit_error_free(error);
  verbit_dictionary_free(dictionary);
  free(input.bytes);
  free(output.bytes);
  free(messages.bytes);
  free(result.bytes);
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("%s\n", verbit_version());
    return 0;
  }
  if (argc != 4 || (strcmp(argv[1], "--stream") != 0 && strcmp(argv[1], "--one-call") != 0)) {
    fprintf(stderr, "usage: verbit_compare_runner --stream|--one-call CASES WORK\n");
    return 2;
  }
  int one_call = strcmp(argv[1], "--one-call") == 0;
  const char *runner = one_call ? "c-call" : "c-stream";
  Buffer cases = {0};
  if (read_file(argv[2], &cases) != 0) die("cannot read the case file");
  char folder[4096]; /* made by the comparison */
  name_file(folder, sizeof folder, argv[3], one_call ? "/c-call" : "/c-stream");

  int number = 0, failed = 0;
  for (char *line = cases.bytes; line != NULL && *line;) {
    char *end = strchr(line, '\n');
    if (end != NULL) *end = '\0';
    if (*line != '\0' && *line != '#') {
      Case c;
      ++number;
      if (parse_case(line, number, runner, &c) != 0) {
        fprintf(stderr, "verbit_compare_runner: case %d cannot be read\n", number);
        return 2;
      }
      if (c.taken) {
        char input_path[4096], base[4096];
        char stem[32];
        snprintf(stem, sizeof stem, "/%03d", number);
        name_file(base, sizeof base, folder, stem);
        name_file(input_path, sizeof input_path, argv[3], "/inputs");
        name_file(input_path, sizeof input_path, input_path, stem);
        name_file(input_path, sizeof input_path, input_path, ".in");
        if (run_case(&c, one_call, input_path, base) != 0) failed = 1;
      }
    }
    line = end != NULL ? end + 1 : NULL;
  }
  free(cases.bytes);
  return failed ? 1 : 0;
}
