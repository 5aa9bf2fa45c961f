/* entry.c: what the npm package's JavaScript calls beside the library itself: options made in
 * WebAssembly memory, 64-bit results as doubles, and the callbacks that hand text back to it. */
#include <stdlib.h>

#include "verbit.h"

/* Given by the package's JavaScript (library.js): context names the JavaScript that listens. */
extern void verbit_js_message(void *context, const char *text);
extern int verbit_js_write(void *context, const char *bytes, size_t size);

/* The options of one load or run, freed by the caller with free. clock_seconds is a double, as
 * JavaScript numbers are, and -1 takes the current time. message_context 0: no messages. */
verbit_options *verbit_js_options(int32_t line_length, double clock_seconds, int repairs, int keep_partial,
                                  int verbose, int message_context, const char *input_name, const char *output_name,
                                  int checked) {
  verbit_options *options = malloc(sizeof(verbit_options));
  if (options == NULL) return NULL;
  verbit_options_init(options, sizeof *options);
  options->line_length = line_length;
  options->clock_seconds = (int64_t)clock_seconds;
  options->repairs = repairs;
  options->keep_partial = keep_partial;
  options->verbose = verbose;
  if (message_context != 0) {
    options->message = verbit_js_message;
    options->message_context = (void *)(intptr_t)message_context;
  }
  options->input_name = input_name;
  options->output_name = output_name;
  options->checked = checked;
  return options;
}

/* Line and word numbers fit a double exactly; JavaScript cannot take a 64-bit integer result
 * without BigInt. */
double verbit_js_error_line(const verbit_error *error) { return (double)verbit_error_line(error); }
double verbit_js_error_word_number(const verbit_error *error) { return (double)verbit_error_word_number(error); }

/* Correction i of a checked text: its line as a double (-1 when i is not below the count), the
 * words through found and corrected. */
double verbit_js_decoder_correction(const verbit_decoder *decoder, size_t i, const char **found,
                                    const char **corrected) {
  int64_t line = 0;
  if (verbit_decoder_correction(decoder, i, &line, found, corrected) != 0) return -1;
  return (double)line;
}

/* -W into JavaScript: the list's bytes go to the listener named by context. */
verbit_status verbit_js_write_list(const verbit_dictionary *dictionary, int context, const char *name,
                                   verbit_error **error) {
  return verbit_dictionary_write_list(dictionary, verbit_js_write, (void *)(intptr_t)context, name, error);
}

/* 1 when the module holds verbit's own word list, 0 in the build without it (whose empty tables
 * every run refuses). */
int verbit_js_has_builtin_list(void) {
  verbit_dictionary *builtin = NULL;
  if (verbit_dictionary_builtin(0, NULL, &builtin, NULL) != VERBIT_OK) return 0;
  int holds = verbit_dictionary_word_count(builtin) > 0;
  verbit_dictionary_free(builtin);
  return holds;
}
