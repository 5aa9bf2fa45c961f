/* verbit.h: the verbit library, which turns any bytes into a cover text of dictionary words dressed
 * as prose, and such a text back into exactly the same bytes. A stable C interface for C and C++.
 *
 * The library keeps no global state. A dictionary, once loaded, is read-only: one dictionary may
 * serve any number of encoders and decoders, in any number of threads at once. An encoder or a
 * decoder belongs to one thread at a time; two of them never meet.
 *
 * Every function that can fail returns a verbit_status. The failure's facts (its code, the command
 * line's exact message, and for an unknown word the word and where it stands) are in a
 * verbit_error: an encoder or decoder keeps its first failure and returns its code from every
 * later call, and functions that make an object hand one out through an optional
 * `verbit_error **error`, which the caller frees with verbit_error_free.
 *
 * Streaming: an encoder or decoder takes its input in pieces of any size (verbit_encoder_feed),
 * then verbit_encoder_finish ends the text. Output goes to a write callback, or, without one, is
 * kept until taken with verbit_encoder_take. Memory stays that of the command line (a few hundred
 * kilobytes beside the dictionary) whatever the size of the data, as long as output is taken as
 * it comes. The text, and the bytes decoded, do not depend on how the input is cut into pieces.
 * A callback must not free the encoder or decoder that called it; any other call to that object
 * from inside the callback but its _error and _pending functions fails the object with
 * VERBIT_ERROR_USAGE (a _take gives 0).
 */
#ifndef VERBIT_H
#define VERBIT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(VERBIT_SHARED_BUILD)
#define VERBIT_API __declspec(dllexport)
#elif defined(_WIN32) && defined(VERBIT_SHARED)
#define VERBIT_API __declspec(dllimport)
#elif defined(__GNUC__)
#define VERBIT_API __attribute__((visibility("default")))
#else
#define VERBIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header. VERBIT_VERSION_NUMBER is MAJOR * 10000 + MINOR * 100 + PATCH, so
 * that versions compare as numbers: 10100 is 1.1.0. */
#define VERBIT_VERSION_MAJOR 1
#define VERBIT_VERSION_MINOR 2
#define VERBIT_VERSION_PATCH 0
#define VERBIT_VERSION_NUMBER (VERBIT_VERSION_MAJOR * 10000 + VERBIT_VERSION_MINOR * 100 + VERBIT_VERSION_PATCH)

/* The version of the library the program runs with, which may be newer than the header it was
 * built with: as the command line's --version shows it ("1.1.0"), and as VERBIT_VERSION_NUMBER. */
VERBIT_API const char *verbit_version(void);
VERBIT_API unsigned verbit_version_number(void);

/* What a call gave. Every code but VERBIT_OK comes with a message. */
typedef enum verbit_status {
  VERBIT_OK = 0,
  VERBIT_ERROR_USAGE = 1,          /* a null pointer, options not made by verbit_options_init, a
                                      line length outside 1 to 4096, a call after finish or from
                                      inside one of the object's own callbacks */
  VERBIT_ERROR_MEMORY = 2,         /* memory ran out */
  VERBIT_ERROR_READ = 3,           /* a dictionary file could not be opened or read, or a read
                                      callback failed or reported more than it was offered */
  VERBIT_ERROR_WRITE = 4,          /* a write callback failed */
  VERBIT_ERROR_DICTIONARY = 5,     /* the dictionary cannot serve: too few words, or, for
                                      encoding, words that a text could not be read back from */
  VERBIT_ERROR_WORD_NOT_FOUND = 6, /* the text holds a word the dictionary does not */
  VERBIT_ERROR_DAMAGED = 7         /* the text is damaged or incomplete */
} verbit_status;

/* A short English name of a status, for logs ("word not found in the dictionary"); an unknown
 * value gives "unknown status". The failure's full message is in its verbit_error. */
VERBIT_API const char *verbit_status_string(verbit_status status);

typedef struct verbit_error verbit_error;
typedef struct verbit_dictionary verbit_dictionary;
typedef struct verbit_encoder verbit_encoder;
typedef struct verbit_decoder verbit_decoder;
typedef struct verbit_parts verbit_parts;

/* Output: returns 0 when all size bytes were taken, or an errno value, which fails the run with
 * VERBIT_ERROR_WRITE and that value as the error's system error. */
typedef int (*verbit_write_fn)(void *context, const char *bytes, size_t size);
/* Input (for dictionaries read through a callback): puts up to room bytes at into and sets *got;
 * *got == 0 means the end. Returns 0, or an errno value, which fails the load with
 * VERBIT_ERROR_READ; so does a *got greater than room. */
typedef int (*verbit_read_fn)(void *context, void *into, size_t room, size_t *got);
/* A warning or statistics line, as the command line prints them on standard error with -V: one or
 * more whole lines, each ending in "\n". */
typedef void (*verbit_message_fn)(void *context, const char *text);

/* Settings of a load or a run. Fill with verbit_options_init, then change what you need (zero is
 * not every field's default, so a record filled by hand gets zeros, not defaults). Later versions
 * add fields at the end and never move one: struct_size, the size the program was built with,
 * tells the library which fields the program has; those it lacks keep their defaults. */
typedef struct verbit_options {
  size_t struct_size;          /* sizeof(verbit_options) as the program sees it; set by
                                  verbit_options_init. A size the library does not know (0, for a
                                  record never filled) makes every call that takes the options
                                  fail with VERBIT_ERROR_USAGE. */
  int32_t line_length;         /* encoding: lines are filled below this many characters; 1 to
                                  4096, default 65 (-L) */
  int64_t clock_seconds;       /* encoding: the clock second that picks the decoy word, the only
                                  part of a text that depends on the clock; -1 (the default) takes
                                  the current time. Taken modulo 2^32, as the command line does. */
  int repairs;                 /* decoding: 1 (default) reads words a channel changed (no-break
                                  spaces, curly apostrophes, decomposed accents, case); 0 takes
                                  words only as they stand */
  int keep_partial;            /* decoding: 1 hands the bytes decoded before a failure to the
                                  output too; 0 (default) drops those still held (see
                                  verbit_decoder_feed) and the one-call verbit_decode returns none */
  int verbose;                 /* 1: -V. Loads check the dictionary and report statistics, runs
                                  report their counts, and a decoder reports unknown words and
                                  goes on to the end, failing there. */
  verbit_message_fn message;   /* where warnings and statistics go; NULL: nowhere */
  void *message_context;
  const char *input_name;      /* names the input in messages: NULL or "-" is "standard input",
                                  anything else "input file NAME" */
  const char *output_name;     /* the same for the output: "standard output" or "output file NAME" */
  uint64_t size_hint;          /* verbit_dictionary_load_stream: the bytes the stream will give,
                                  when known (a regular file's size), so that they are read into
                                  one block; 0 (the default): unknown. One too large for this
                                  machine fails the load with VERBIT_ERROR_MEMORY. */
  int checked;                 /* encoding: 0 (the default) writes the plain format; VERBIT_CHECKED_LIGHT,
                                  VERBIT_CHECKED or VERBIT_CHECKED_HEAVY write a checked text, which
                                  corrects damaged, lost, added and swapped words (4, 8 or 16 per
                                  block of 240) and names its dictionary. Decoders read either
                                  format without being told; the corrections of a checked text
                                  come through message, one line (and one per word with verbose). */
  int threads;                 /* threads that decode a long text, or encode long data (the plain
                                  format), side by side, with the same bytes and failures as one;
                                  1 (the default) works in the calling thread alone, 0 takes one a
                                  core, at most 256. Each thread holds about 1.5 MiB while it
                                  decodes, 2 MiB while it encodes. */
  int parts_data;              /* encoding: 0 (the default) writes one text; N from 1 writes one part
                                  of a message cut into N data parts and parts_recovery recovery
                                  parts, any N of which give the data back (verbit_parts_new). Each
                                  part is a checked text (at checked's strength, VERBIT_CHECKED
                                  when 0). N + parts_recovery is at most 64. */
  int parts_recovery;          /* encoding with parts_data: R, 0 or more */
  int part;                    /* encoding with parts_data: which part this encoder writes, 1 to N
                                  for the data parts, N + 1 to N + R for the recovery parts */
  uint64_t part_identity;      /* encoding with parts_data: the message's identity, the same in all
                                  its parts and different for every message (the command line
                                  takes the clock second and a random number), so that parts of two
                                  messages are never joined */
} verbit_options;

#define VERBIT_CHECKED_LIGHT 1  /* 8 check words to 240 data words: +3.3 % words */
#define VERBIT_CHECKED 2        /* 16 check words: +6.7 % */
#define VERBIT_CHECKED_HEAVY 3  /* 32 check words: +13.3 %, two or three lost lines a block */

/* Fills the first size bytes of *options with the defaults and struct_size; call it as
 * verbit_options_init(&options, sizeof options). Nothing is written, and VERBIT_ERROR_USAGE
 * returned, when options is NULL or size is not that of a verbit_options this library knows (one
 * from a newer header than the library's). */
VERBIT_API verbit_status verbit_options_init(verbit_options *options, size_t size);

/* ---- Errors ---------------------------------------------------------------------------------- */

VERBIT_API verbit_status verbit_error_code(const verbit_error *error);
/* The command line's message for the failure, word for word: one or more lines, each ending in
 * "\n" ("Disaster!!  Word \"bolt\" not found in dictionary.\n"). Words and names in it are escaped
 * as the command line escapes them for a terminal. */
VERBIT_API const char *verbit_error_message(const verbit_error *error);
/* VERBIT_ERROR_WORD_NOT_FOUND: the first word not found, as it stands in the text (its bytes, not
 * escaped, zero-terminated; *length, when length is not NULL, gets their count). NULL otherwise. */
VERBIT_API const char *verbit_error_word(const verbit_error *error, size_t *length);
/* Where that word stands: its line in the text (the first line is 1) and its number among the
 * words after the decoy (the first is 1). 0 for other failures. */
VERBIT_API int64_t verbit_error_line(const verbit_error *error);
VERBIT_API int64_t verbit_error_word_number(const verbit_error *error);
/* The errno value of a failed read or write; 0 otherwise. */
VERBIT_API int verbit_error_system(const verbit_error *error);
VERBIT_API void verbit_error_free(verbit_error *error);

/* ---- Dictionaries ---------------------------------------------------------------------------- */

/* Load flags. */
#define VERBIT_PROSE 1u         /* -T: any text; its words (letters, digits, apostrophes) are taken
                                   once each, in order of first appearance */
#define VERBIT_ENCODE_ONLY 2u   /* load only what encoding needs (the command line's -E) */
#define VERBIT_DECODE_ONLY 4u   /* load only what decoding needs (-D); faster for big lists */
/* Without either a dictionary serves both. One loaded for decoding only refuses encoders and
 * verbit_dictionary_write_list, one loaded for encoding only refuses decoders, with
 * VERBIT_ERROR_USAGE; both flags at once are refused the same way. The built-in list, loaded
 * without -V, needs no loading and serves both whatever the flags. */

/* verbit's own word list, built into the library. With options->verbose it is read as the list
 * file it was made from, so that its statistics are reported as for any list. Without it every
 * call hands out the same shared, constant record (freeing it does nothing). */
VERBIT_API verbit_status verbit_dictionary_builtin(unsigned flags, const verbit_options *options,
                                                   verbit_dictionary **dictionary, verbit_error **error);
/* A word list (one word per line) or, with VERBIT_PROSE, prose, from a file. */
VERBIT_API verbit_status verbit_dictionary_load_file(const char *path, unsigned flags, const verbit_options *options,
                                                     verbit_dictionary **dictionary, verbit_error **error);
/* The same from bytes in memory, which are copied; name names them in messages ("word list file
 * NAME"; NULL names them "<memory>"). */
VERBIT_API verbit_status verbit_dictionary_load_memory(const void *bytes, size_t size, const char *name, unsigned flags,
                                                       const verbit_options *options, verbit_dictionary **dictionary,
                                                       verbit_error **error);
/* The same through a read callback, read to its end (NULL name: "<stream>"). */
VERBIT_API verbit_status verbit_dictionary_load_stream(verbit_read_fn read, void *read_context, const char *name,
                                                       unsigned flags, const verbit_options *options,
                                                       verbit_dictionary **dictionary, verbit_error **error);
/* The number of words a frame chooses from, and the data bits each word after the decoy carries. */
VERBIT_API int32_t verbit_dictionary_word_count(const verbit_dictionary *dictionary);
VERBIT_API int32_t verbit_dictionary_bits_per_word(const verbit_dictionary *dictionary);
/* -W: the dictionary as a word list, one word per line, in its order; name names the output in
 * messages ("output dictionary file NAME"). */
VERBIT_API verbit_status verbit_dictionary_write_list(const verbit_dictionary *dictionary, verbit_write_fn write,
                                                      void *write_context, const char *name, verbit_error **error);
VERBIT_API void verbit_dictionary_free(verbit_dictionary *dictionary);

/* ---- Encoding -------------------------------------------------------------------------------- */

/* A dictionary of NULL is verbit's own list. The dictionary must outlive the encoder. Refused with
 * VERBIT_ERROR_DICTIONARY when a text made from it could not be read back (the messages of -E).
 * write may be NULL: the text is then kept until taken with verbit_encoder_take. */
VERBIT_API verbit_status verbit_encoder_new(const verbit_dictionary *dictionary, const verbit_options *options,
                                            verbit_write_fn write, void *write_context, verbit_encoder **encoder,
                                            verbit_error **error);
/* Takes size more bytes of data. Text is handed on as whole blocks are done, and whatever is done
 * when the call returns. */
VERBIT_API verbit_status verbit_encoder_feed(verbit_encoder *encoder, const void *bytes, size_t size);
/* Ends the data: the last words, the count word and the full stop. */
VERBIT_API verbit_status verbit_encoder_finish(verbit_encoder *encoder);
/* Without a write callback: the bytes of text waiting, and up to room of them moved to into. */
VERBIT_API size_t verbit_encoder_pending(const verbit_encoder *encoder);
VERBIT_API size_t verbit_encoder_take(verbit_encoder *encoder, void *into, size_t room);
/* The encoder's failure, NULL when none; it belongs to the encoder. */
VERBIT_API const verbit_error *verbit_encoder_error(const verbit_encoder *encoder);
/* Makes the encoder ready for a new text, after a finish, a failure or in the middle of one: the
 * same dictionary, options and write callback; the failure, the text not taken and the data fed
 * so far are forgotten, and a clock_seconds of -1 reads the clock again. The encoder keeps its
 * memory, so that many small texts cost no allocation each. */
VERBIT_API verbit_status verbit_encoder_reset(verbit_encoder *encoder);
VERBIT_API void verbit_encoder_free(verbit_encoder *encoder);

/* ---- Decoding -------------------------------------------------------------------------------- */

/* As for encoders; refused with VERBIT_ERROR_DICTIONARY when the dictionary has fewer than two
 * words. */
VERBIT_API verbit_status verbit_decoder_new(const verbit_dictionary *dictionary, const verbit_options *options,
                                            verbit_write_fn write, void *write_context, verbit_decoder **decoder,
                                            verbit_error **error);
/* Takes size more bytes of text. Decoded bytes are handed on in whole blocks as they are done and
 * whatever is done when the call returns, so a caller that must not use any byte of a text that
 * fails keeps them until finish succeeds. After a failure the bytes still held (those of the
 * failing call, and without a write callback those not taken yet) go on only with keep_partial. */
VERBIT_API verbit_status verbit_decoder_feed(verbit_decoder *decoder, const void *bytes, size_t size);
/* Ends the text: checks that it was whole and hands on the last bytes. */
VERBIT_API verbit_status verbit_decoder_finish(verbit_decoder *decoder);
VERBIT_API size_t verbit_decoder_pending(const verbit_decoder *decoder);
VERBIT_API size_t verbit_decoder_take(verbit_decoder *decoder, void *into, size_t room);
VERBIT_API const verbit_error *verbit_decoder_error(const verbit_decoder *decoder);
/* As verbit_encoder_reset, for a new text to decode. */
VERBIT_API verbit_status verbit_decoder_reset(verbit_decoder *decoder);
/* A checked text's corrections, in the order of the text: how many words the decoder corrected
 * (0 for a plain text), and correction i (from 0): its line, the word as the text had it ("" when
 * a word was missing) and the word put in its place ("" when the word was one too many and was
 * dropped), as zero-terminated bytes that live as long as the decoder. Any pointer may be NULL.
 * Returns 0, or -1 when i is not below the count. */
VERBIT_API size_t verbit_decoder_corrections(const verbit_decoder *decoder);
VERBIT_API int verbit_decoder_correction(const verbit_decoder *decoder, size_t i, int64_t *line, const char **found,
                                         const char **corrected);
VERBIT_API void verbit_decoder_free(verbit_decoder *decoder);

/* The most parts of one message, data and recovery parts together: as many files as a run may
 * hold open at once on every system. */
#define VERBIT_MOST_PARTS 64

/* ---- Parts of a message ---------------------------------------------------------------------- */

/* Joins the parts of one message, each written by an encoder with parts_data, from `inputs` texts
 * read side by side, and writes the data as rows of it are rebuilt. input_names (NULL, or one name
 * per input) name the inputs in messages as input_name does. Each part's own checks mend it first;
 * a part that cannot be mended counts as missing from where it fails. A text that is no part, or a
 * part of another message, fails the join; so do fewer than N whole parts, naming those missing. */
VERBIT_API verbit_status verbit_parts_new(const verbit_dictionary *dictionary, const verbit_options *options, int inputs,
                                          const char *const *input_names, verbit_write_fn write, void *write_context,
                                          verbit_parts **parts, verbit_error **error);
/* Takes size more bytes of the text of input `input` (from 0). Feeding the inputs in turn, a
 * block each, keeps the memory a join holds small. */
VERBIT_API verbit_status verbit_parts_feed(verbit_parts *parts, int input, const void *bytes, size_t size);
/* Ends every input: checks that the message is whole and hands on the last bytes. */
VERBIT_API verbit_status verbit_parts_finish(verbit_parts *parts);
VERBIT_API const verbit_error *verbit_parts_error(const verbit_parts *parts);
VERBIT_API void verbit_parts_free(verbit_parts *parts);

/* ---- Whole buffers --------------------------------------------------------------------------- */

/* One call each way. The result is allocated by the library (zero-terminated, the zero not
 * counted) and freed with verbit_free; on failure *result is NULL, unless decoding with
 * keep_partial, where it holds what was decoded before the failure. */
VERBIT_API verbit_status verbit_encode(const verbit_dictionary *dictionary, const verbit_options *options,
                                       const void *data, size_t size, char **text, size_t *text_size,
                                       verbit_error **error);
VERBIT_API verbit_status verbit_decode(const verbit_dictionary *dictionary, const verbit_options *options,
                                       const char *text, size_t size, void **data, size_t *data_size,
                                       verbit_error **error);
VERBIT_API void verbit_free(void *memory);

/* ---- For programs that show names ------------------------------------------------------------ */

/* A name or word as the library's messages show it: control bytes as \xHH, invisible characters
 * as \uXXXX. Writes up to room - 1 bytes and a zero; returns the length of the whole escaped text,
 * so a call with room 0 measures it. */
VERBIT_API size_t verbit_escape_name(const char *name, size_t length, char *into, size_t room);

#ifdef __cplusplus
}
#endif

#endif /* VERBIT_H */
