// module.cpp: verbit._verbit, the Python layer over the C interface of verbit.h: dictionaries,
// one-call and streaming encoding and decoding, and failures raised as verbit's exceptions.
//
// Only verbit.h is used. The library's work runs with the GIL released; output is kept by the
// library (no write callback) and handed to Python file objects once the GIL is held again, so no
// callback ever needs the GIL from inside the library. Streams are fed in pieces of at most
// kFeedPiece bytes, so the text waiting to be written stays small whatever the caller hands over.
#include <pybind11/pybind11.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "verbit.h"

namespace py = pybind11;

namespace {

constexpr size_t kFeedPiece = 256 * 1024;

// ---- Bytes and texts -------------------------------------------------------------------------

// A text's bytes: texts travel as str decoded from UTF-8 with surrogateescape, so that a list in
// another encoding (Latin-1) keeps every byte.
py::str text_from_bytes(const char *bytes, size_t size) {
  PyObject *text = PyUnicode_DecodeUTF8(bytes, static_cast<Py_ssize_t>(size), "surrogateescape");
  if (!text) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

py::bytes bytes_from_text(const py::str &text) {
  PyObject *bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (!bytes) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(bytes);
}

// A read-only view of a bytes-like object (bytes, bytearray, memoryview, ...) or, where texts are
// taken, of a str's bytes. The view stays valid while the GIL is released: the buffer is exported,
// so a bytearray cannot be resized meanwhile.
struct InputBytes {
  py::object owner;
  Py_buffer view{};
  bool has_view = false;

  InputBytes(const py::handle &object, bool text_allowed, const char *what) {
    if (PyUnicode_Check(object.ptr())) {
      if (!text_allowed) throw py::type_error(std::string(what) + " must be a bytes-like object, not str");
      owner = bytes_from_text(py::reinterpret_borrow<py::str>(object));
    } else {
      owner = py::reinterpret_borrow<py::object>(object);
    }
    if (PyObject_GetBuffer(owner.ptr(), &view, PyBUF_SIMPLE) != 0) {
      PyErr_Clear();
      throw py::type_error(std::string(what) + (text_allowed ? " must be str or a bytes-like object, not "
                                                             : " must be a bytes-like object, not ") +
                           Py_TYPE(object.ptr())->tp_name);
    }
    has_view = true;
  }
  InputBytes(const InputBytes &) = delete;
  InputBytes &operator=(const InputBytes &) = delete;
  ~InputBytes() {
    if (has_view) PyBuffer_Release(&view);
  }
  const char *data() const { return static_cast<const char *>(view.buf); }
  size_t size() const { return static_cast<size_t>(view.len); }
};

// ---- Failures --------------------------------------------------------------------------------

// The exception classes live in verbit._errors (plain Python); they are looked up once.
struct ErrorClasses {
  py::object usage, memory, file, dictionary, word_not_found, damaged, error;
};

ErrorClasses &error_classes() {
  // Never destroyed: the interpreter may be gone by the time static destructors run.
  static ErrorClasses *classes = [] {
    py::module_ errors = py::module_::import("verbit._errors");
    auto *made = new ErrorClasses;
    made->usage = errors.attr("UsageError");
    made->memory = errors.attr("OutOfMemoryError");
    made->file = errors.attr("FileError");
    made->dictionary = errors.attr("DictionaryError");
    made->word_not_found = errors.attr("WordNotFound");
    made->damaged = errors.attr("DamagedText");
    made->error = errors.attr("Error");
    return made;
  }();
  return *classes;
}

// The message as the command line prints it, without the newline that ends its last line.
py::str message_of(const verbit_error *error) {
  const char *message = verbit_error_message(error);
  size_t size = message ? std::strlen(message) : 0;
  if (size > 0 && message[size - 1] == '\n') --size;
  return text_from_bytes(message ? message : "", size);
}

// Raises the exception for a failure; partial, when not None, is what a decode gave before it,
// and filename, for a file that could not be read, the path as the caller gave it.
[[noreturn]] void raise_failure(const verbit_error *error, const py::object &partial = py::none(),
                                const py::object &filename = py::none()) {
  ErrorClasses &classes = error_classes();
  py::str message = message_of(error);
  py::object exception;
  switch (verbit_error_code(error)) {
    case VERBIT_ERROR_USAGE:
      exception = classes.usage(message);
      break;
    case VERBIT_ERROR_MEMORY:
      exception = classes.memory(message);
      break;
    case VERBIT_ERROR_READ:
    case VERBIT_ERROR_WRITE:
      exception = classes.file(message, verbit_error_system(error), filename);
      break;
    case VERBIT_ERROR_DICTIONARY:
      exception = classes.dictionary(message);
      break;
    case VERBIT_ERROR_WORD_NOT_FOUND: {
      size_t length = 0;
      const char *word = verbit_error_word(error, &length);
      py::object word_text = word ? py::object(text_from_bytes(word, length)) : py::object(py::none());
      exception = classes.word_not_found(message, word_text, verbit_error_line(error),
                                         verbit_error_word_number(error));
      break;
    }
    case VERBIT_ERROR_DAMAGED:
      exception = classes.damaged(message);
      break;
    default:
      exception = classes.error(message);
      break;
  }
  exception.attr("partial") = partial;
  PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

// A verbit_error handed out by a function that makes an object: raised, then freed.
[[noreturn]] void raise_owned_failure(verbit_error *error) {
  struct Freed {
    verbit_error *error;
    ~Freed() { verbit_error_free(error); }
  } freed{error};
  raise_failure(error);
}

// A misuse the binding itself finds: a verbit.UsageError (also a ValueError).
[[noreturn]] void raise_usage(const std::string &message) {
  py::object exception = error_classes().usage(py::str(message));
  PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

// ---- Options ---------------------------------------------------------------------------------

int32_t line_length_from(const py::object &line_length) {
  PyObject *index = PyNumber_Index(line_length.ptr());
  if (!index) throw py::error_already_set();
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Out-of-range values go on to the library, which refuses them with its own message; those no
  // int32_t holds are refused here in the same words.
  if (overflow != 0 || value < INT32_MIN || value > INT32_MAX)
    raise_usage("The line length needs a number from 1 to 4096, not \"" + std::string(py::str(line_length)) + "\".");
  return static_cast<int32_t>(value);
}

// threads=: any integer goes on to the library, which refuses those outside 0 to 256 with its own
// message; those no int holds are refused here in the same words.
int threads_from(const py::object &threads) {
  PyObject *index = PyNumber_Index(threads.ptr());
  if (!index) throw py::error_already_set();
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || value < INT_MIN || value > INT_MAX)
    raise_usage("The number of threads needs a number from 0 to 256, not \"" + std::string(py::str(threads)) + "\".");
  return static_cast<int>(value);
}

// The clock second: None is now; any integer is taken modulo 2^32, as the command line takes the
// clock, so that -1 means the second before the epoch's 2^32nd rather than "now".
int64_t clock_from(const py::object &clock) {
  if (clock.is_none()) return -1;
  PyObject *index = PyNumber_Index(clock.ptr());
  if (!index) throw py::error_already_set();
  py::object value = py::reinterpret_steal<py::object>(index);
  py::int_ modulus(4294967296LL);
  PyObject *reduced = PyNumber_Remainder(value.ptr(), modulus.ptr());
  if (!reduced) throw py::error_already_set();
  long long second = PyLong_AsLongLong(reduced);
  Py_DECREF(reduced);
  return second;
}

// checked=: False writes the plain format; True the checked one at its default strength, or a
// strength by name. Only a bool or a str is taken: 1 or 2 would say nothing of what they mean.
int checked_from(const py::object &checked) {
  if (PyBool_Check(checked.ptr())) return checked.ptr() == Py_True ? VERBIT_CHECKED : 0;
  if (!py::isinstance<py::str>(checked))
    throw py::type_error("checked must be a bool or \"light\", \"default\" or \"heavy\", not " +
                         std::string(py::repr(checked)) + " (" + Py_TYPE(checked.ptr())->tp_name + ")");
  std::string name = py::cast<std::string>(checked);
  if (name == "light") return VERBIT_CHECKED_LIGHT;
  if (name == "default") return VERBIT_CHECKED;
  if (name == "heavy") return VERBIT_CHECKED_HEAVY;
  raise_usage("checked must be False, True, \"light\", \"default\" or \"heavy\", not " + std::string(py::repr(checked)) +
              ".");
}

struct Names {
  std::string input, output;
  bool has_input = false, has_output = false;
};

// The bytes of a name the library takes as a C string. A NUL would cut it short, so it is refused
// as open() refuses it.
std::string c_name(const py::bytes &bytes, const char *what) {
  std::string name = py::cast<std::string>(bytes);
  if (name.find('\0') != std::string::npos) throw py::value_error(std::string(what) + " holds an embedded null byte");
  return name;
}

// A path or a file's name as the system takes it (os.fsencode).
std::string path_name(const py::object &path, const char *what) {
  return c_name(py::bytes(py::module_::import("os").attr("fsencode")(path)), what);
}

void set_name(const py::object &name, std::string &into, bool &has) {
  if (name.is_none()) return;
  into = path_name(name, "name");
  has = true;
}

// -V: the checks and statistics of a load, a run's counts, and a decoder's unknown words, which it
// then reports all before it fails at the end. The lines are kept while the library works (the
// GIL released) and handed to the Python callable when it returns, each without its newline.
struct MessageSink {
  py::object callable;
  std::string text;
};

void keep_message(void *context, const char *text) { static_cast<MessageSink *>(context)->text += text; }

void use_messages(verbit_options &options, MessageSink &sink) {
  if (sink.callable.is_none()) return;
  options.verbose = 1;
  options.message = keep_message;
  options.message_context = &sink;
}

void hand_messages_on(MessageSink &sink) {
  std::string text;
  text.swap(sink.text);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    sink.callable(text_from_bytes(text.data() + at, end - at));
    at = end + 1;
  }
}

verbit_options make_options(const py::object &line_length, const py::object &clock, bool repairs, bool keep_partial,
                            Names &names, MessageSink &messages, int checked = 0, int threads = 1) {
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  use_messages(options, messages);
  if (!line_length.is_none()) options.line_length = line_length_from(line_length);
  options.clock_seconds = clock_from(clock);
  options.repairs = repairs ? 1 : 0;
  options.keep_partial = keep_partial ? 1 : 0;
  options.checked = checked;
  options.threads = threads;
  if (names.has_input) options.input_name = names.input.c_str();
  if (names.has_output) options.output_name = names.output.c_str();
  return options;
}

// ---- Dictionaries ----------------------------------------------------------------------------

struct Dictionary {
  verbit_dictionary *handle = nullptr;
  std::string name;
  Dictionary() = default;
  Dictionary(const Dictionary &) = delete;
  Dictionary &operator=(const Dictionary &) = delete;
  ~Dictionary() { verbit_dictionary_free(handle); }
};

const verbit_dictionary *handle_of(const py::object &dictionary) {
  if (dictionary.is_none()) return nullptr;
  if (!py::isinstance<Dictionary>(dictionary))
    throw py::type_error(std::string("dictionary must be a verbit.Dictionary or None, not ") +
                         Py_TYPE(dictionary.ptr())->tp_name);
  return py::cast<Dictionary &>(dictionary).handle;
}

// only="encode" or "decode" loads what that direction needs (the command line's -E and -D load
// so); a big list then loads faster, and the other direction is refused.
unsigned load_flags(bool prose, const py::object &only) {
  unsigned flags = prose ? VERBIT_PROSE : 0u;
  if (only.is_none()) return flags;
  std::string direction = py::cast<std::string>(py::str(only));
  if (!py::isinstance<py::str>(only) || (direction != "encode" && direction != "decode"))
    raise_usage("only must be \"encode\", \"decode\" or None, not " + std::string(py::repr(only)) + ".");
  return flags | (direction == "encode" ? VERBIT_ENCODE_ONLY : VERBIT_DECODE_ONLY);
}

// Ends a load: the messages go out first, as the command line prints them before a failure.
// filename is the path as the caller gave it, for a file that could not be read.
Dictionary *loaded(std::unique_ptr<Dictionary> made, verbit_status status, verbit_error *error,
                   MessageSink &messages, const py::object &filename) {
  if (status != VERBIT_OK) {
    struct Freed {
      verbit_error *error;
      ~Freed() { verbit_error_free(error); }
    } freed{error};
    hand_messages_on(messages);
    raise_failure(error, py::none(), filename);
  }
  hand_messages_on(messages);
  return made.release();
}

// Every load alike: the messages collected for Python, the library's work done with the GIL
// released, and its end through loaded. load(options, handle, error) is the library call.
template <typename Load>
Dictionary *load_dictionary(std::string name, const py::object &messages_to, Load load,
                            const py::object &filename = py::none()) {
  auto made = std::make_unique<Dictionary>();
  made->name = std::move(name);
  MessageSink messages{messages_to, {}};
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  use_messages(options, messages);
  verbit_error *error = nullptr;
  verbit_status status;
  {
    py::gil_scoped_release released;
    status = load(options, *made, &error);
  }
  return loaded(std::move(made), status, error, messages, filename);
}

Dictionary *dictionary_builtin(const py::object &only, const py::object &messages_to) {
  unsigned flags = load_flags(false, only);
  return load_dictionary("<built-in>", messages_to,
                         [&](const verbit_options &options, Dictionary &made, verbit_error **error) {
                           return verbit_dictionary_builtin(flags, &options, &made.handle, error);
                         });
}

Dictionary *dictionary_from_file(const py::object &path, bool prose, const py::object &only,
                                 const py::object &messages_to) {
  unsigned flags = load_flags(prose, only);
  std::string file_name = path_name(path, "path");
  return load_dictionary(
      file_name, messages_to,
      [&](const verbit_options &options, Dictionary &made, verbit_error **error) {
        return verbit_dictionary_load_file(file_name.c_str(), flags, &options, &made.handle, error);
      },
      py::module_::import("os").attr("fspath")(path));
}

Dictionary *dictionary_from_bytes(const py::object &data, bool prose, const py::str &name, const py::object &only,
                                  const py::object &messages_to) {
  unsigned flags = load_flags(prose, only);
  InputBytes bytes(data, false, "data");
  return load_dictionary(c_name(bytes_from_text(name), "name"), messages_to,
                         [&](const verbit_options &options, Dictionary &made, verbit_error **error) {
                           return verbit_dictionary_load_memory(bytes.data(), bytes.size(), made.name.c_str(), flags,
                                                                &options, &made.handle, error);
                         });
}

// write_list hands its words to a Python file object: the GIL stays held (writing a list takes
// little time), and an exception of the file's write is kept and raised once the call returns.
struct ListWriter {
  py::object write;
  py::object failure_type, failure_value, failure_traceback;
  bool failed = false;
};

int write_list_piece(void *context, const char *bytes, size_t size) {
  auto *writer = static_cast<ListWriter *>(context);
  try {
    writer->write(py::bytes(bytes, size));
    return 0;
  } catch (py::error_already_set &failure) {
    writer->failed = true;
    writer->failure_type = failure.type();
    writer->failure_value = failure.value();
    writer->failure_traceback = failure.trace();
    return EIO;
  }
}

void write_list_to(const Dictionary &dictionary, const py::object &write, const char *name) {
  ListWriter writer;
  writer.write = write;
  verbit_error *error = nullptr;
  verbit_status status = verbit_dictionary_write_list(dictionary.handle, write_list_piece, &writer, name, &error);
  if (writer.failed) {
    verbit_error_free(error);
    PyErr_Restore(writer.failure_type.release().ptr(), writer.failure_value.release().ptr(),
                  writer.failure_traceback.release().ptr());
    throw py::error_already_set();
  }
  if (status != VERBIT_OK) raise_owned_failure(error);
}

// To a binary file object, or to a file named by a path, which is created or emptied and closed.
void dictionary_write_list(const Dictionary &dictionary, const py::object &file) {
  if (py::hasattr(file, "write")) {
    write_list_to(dictionary, file.attr("write"), nullptr);
    return;
  }
  std::string name;
  bool has_name = false;
  set_name(file, name, has_name);
  py::object opened = py::module_::import("io").attr("open")(file, "wb");
  try {
    write_list_to(dictionary, opened.attr("write"), name.c_str());
  } catch (...) {
    try {
      opened.attr("close")();
    } catch (py::error_already_set &) {
      // The first failure is the one to report.
    }
    throw;
  }
  opened.attr("close")();
}

// ---- One call each way -----------------------------------------------------------------------

// The cover text as the library gives it, handed to made(text, size) before it is freed.
template <typename Made>
auto encoded(const py::object &data, const py::object &dictionary, const py::object &line_length,
             const py::object &clock, const py::object &messages_to, const py::object &checked,
             const py::object &threads, Made made) {
  int strength = checked_from(checked);
  InputBytes bytes(data, false, "data");
  Names names;
  MessageSink messages{messages_to, {}};
  verbit_options options = make_options(line_length, clock, true, false, names, messages, strength, threads_from(threads));
  const verbit_dictionary *words = handle_of(dictionary);
  char *text = nullptr;
  size_t text_size = 0;
  verbit_error *error = nullptr;
  verbit_status status;
  {
    py::gil_scoped_release released;
    status = verbit_encode(words, &options, bytes.data(), bytes.size(), &text, &text_size, &error);
  }
  if (status != VERBIT_OK) {
    hand_messages_on(messages);
    raise_owned_failure(error);
  }
  struct Freed {
    char *text;
    ~Freed() { verbit_free(text); }
  } freed{text};
  hand_messages_on(messages);
  return made(text, text_size);
}

py::str encode(const py::object &data, const py::object &dictionary, const py::object &line_length,
               const py::object &clock, const py::object &messages_to, const py::object &checked,
               const py::object &threads) {
  return encoded(data, dictionary, line_length, clock, messages_to, checked, threads, text_from_bytes);
}

py::bytes encode_bytes(const py::object &data, const py::object &dictionary, const py::object &line_length,
                       const py::object &clock, const py::object &messages_to, const py::object &checked,
                       const py::object &threads) {
  return encoded(data, dictionary, line_length, clock, messages_to, checked, threads,
                 [](const char *text, size_t size) { return py::bytes(text, size); });
}

// A checked text's corrections so far, as verbit.Correction tuples in the order of the text.
py::list corrections_of(const verbit_decoder *decoder) {
  static py::object *correction = new py::object(py::module_::import("verbit._corrections").attr("Correction"));
  py::list made;
  size_t count = decoder ? verbit_decoder_corrections(decoder) : 0;
  for (size_t i = 0; i < count; ++i) {
    int64_t line = 0;
    const char *found = nullptr, *corrected = nullptr;
    if (verbit_decoder_correction(decoder, i, &line, &found, &corrected) != 0) break;
    made.append((*correction)(line, text_from_bytes(found, std::strlen(found)),
                              text_from_bytes(corrected, std::strlen(corrected))));
  }
  return made;
}

void hand_corrections_on(const verbit_decoder *decoder, const py::object &corrections_to) {
  for (const py::handle correction : corrections_of(decoder)) corrections_to(correction);
}

// decode() asked for its corrections: the text goes through a decoder, which keeps them, rather
// than the one call, which does not. The decoder keeps its output until it is taken.
py::bytes decode_through_decoder(const InputBytes &bytes, const verbit_dictionary *words, const verbit_options &options,
                                 bool keep_partial, MessageSink &messages, const py::object &corrections_to) {
  verbit_decoder *decoder = nullptr;
  verbit_error *error = nullptr;
  verbit_status status = verbit_decoder_new(words, &options, nullptr, nullptr, &decoder, &error);
  if (status != VERBIT_OK) {
    hand_messages_on(messages);
    raise_owned_failure(error);
  }
  struct Freed {
    verbit_decoder *decoder;
    ~Freed() { verbit_decoder_free(decoder); }
  } freed{decoder};
  {
    py::gil_scoped_release released;
    status = verbit_decoder_feed(decoder, bytes.data(), bytes.size());
    if (status == VERBIT_OK) status = verbit_decoder_finish(decoder);
  }
  auto taken = [&] {
    size_t size = verbit_decoder_pending(decoder);
    std::string data(size, '\0');
    data.resize(verbit_decoder_take(decoder, data.data(), size));
    return py::bytes(data);
  };
  hand_messages_on(messages);
  hand_corrections_on(decoder, corrections_to);
  if (status != VERBIT_OK) raise_failure(verbit_decoder_error(decoder), keep_partial ? py::object(taken()) : py::none());
  return taken();
}

py::bytes decode(const py::object &text, const py::object &dictionary, bool repairs, bool keep_partial,
                 const py::object &name, const py::object &messages_to, const py::object &corrections_to,
                 const py::object &threads) {
  InputBytes bytes(text, true, "text");
  Names names;
  set_name(name, names.input, names.has_input);
  MessageSink messages{messages_to, {}};
  verbit_options options = make_options(py::none(), py::none(), repairs, keep_partial, names, messages, 0, threads_from(threads));
  const verbit_dictionary *words = handle_of(dictionary);
  if (!corrections_to.is_none()) {
    if (!PyCallable_Check(corrections_to.ptr()))
      throw py::type_error(std::string("corrections must be callable or None, not ") + Py_TYPE(corrections_to.ptr())->tp_name);
    return decode_through_decoder(bytes, words, options, keep_partial, messages, corrections_to);
  }
  void *data = nullptr;
  size_t data_size = 0;
  verbit_error *error = nullptr;
  verbit_status status;
  {
    py::gil_scoped_release released;
    status = verbit_decode(words, &options, bytes.data(), bytes.size(), &data, &data_size, &error);
  }
  struct Freed {
    void *data;
    ~Freed() { verbit_free(data); }
  } freed{data};
  if (status != VERBIT_OK) {
    struct FreedError {
      verbit_error *error;
      ~FreedError() { verbit_error_free(error); }
    } freed_error{error};
    hand_messages_on(messages);
    py::object partial = py::none();
    if (keep_partial) partial = py::bytes(data ? static_cast<const char *>(data) : "", data ? data_size : 0);
    raise_failure(error, partial);
  }
  hand_messages_on(messages);
  return py::bytes(static_cast<const char *>(data), data_size);
}

// ---- Streams ---------------------------------------------------------------------------------

// One thread at a time may use a stream: the library's encoders and decoders are not shared
// between threads, and the GIL is released while they work.
struct InUse {
  std::atomic<bool> &flag;
  explicit InUse(std::atomic<bool> &busy) : flag(busy) {
    if (flag.exchange(true)) raise_usage("The stream is in use by another thread.");
  }
  InUse(const InUse &) = delete;
  InUse &operator=(const InUse &) = delete;
  ~InUse() { flag.store(false); }
};

// What an encoder and a decoder share: the library object behind a few function pointers, where
// the output goes, the dictionary kept alive for it, and its state.
struct StreamCalls {
  verbit_status (*feed)(void *, const void *, size_t);
  verbit_status (*finish)(void *);
  size_t (*pending)(const void *);
  size_t (*take)(void *, void *, size_t);
  const verbit_error *(*error)(const void *);
  void (*release)(void *);
};

template <typename Handle, verbit_status (*Feed)(Handle *, const void *, size_t), verbit_status (*Finish)(Handle *),
          size_t (*Pending)(const Handle *), size_t (*Take)(Handle *, void *, size_t),
          const verbit_error *(*Error)(const Handle *), void (*Free)(Handle *)>
constexpr StreamCalls calls_for() {
  return StreamCalls{
      [](void *h, const void *b, size_t s) { return Feed(static_cast<Handle *>(h), b, s); },
      [](void *h) { return Finish(static_cast<Handle *>(h)); },
      [](const void *h) { return Pending(static_cast<const Handle *>(h)); },
      [](void *h, void *into, size_t room) { return Take(static_cast<Handle *>(h), into, room); },
      [](const void *h) { return Error(static_cast<const Handle *>(h)); },
      [](void *h) { Free(static_cast<Handle *>(h)); },
  };
}

constexpr StreamCalls kEncoderCalls =
    calls_for<verbit_encoder, verbit_encoder_feed, verbit_encoder_finish, verbit_encoder_pending, verbit_encoder_take,
              verbit_encoder_error, verbit_encoder_free>();
constexpr StreamCalls kDecoderCalls =
    calls_for<verbit_decoder, verbit_decoder_feed, verbit_decoder_finish, verbit_decoder_pending, verbit_decoder_take,
              verbit_decoder_error, verbit_decoder_free>();

enum class StreamState { open, finished, failed, abandoned };

struct Stream {
  const StreamCalls *calls = nullptr;
  void *handle = nullptr;
  py::object write;       // the output file object's write method
  py::object dictionary;  // kept alive while the library object uses it
  bool keep_partial = false;
  bool text_input = false;  // a decoder also takes str pieces
  MessageSink messages;     // the library object writes into it: the stream never moves
  py::list corrections;     // a decoder's, kept when its library object is freed
  StreamState state = StreamState::open;
  std::atomic<bool> busy{false};

  Stream() = default;
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  ~Stream() {
    if (handle) calls->release(handle);
  }
};

// Writes what the library holds to the output, as one bytes object.
void hand_on(Stream &stream) {
  size_t size = stream.calls->pending(stream.handle);
  if (size == 0) return;
  PyObject *bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
  if (!bytes) throw py::error_already_set();
  py::bytes piece = py::reinterpret_steal<py::bytes>(bytes);
  size_t got = stream.calls->take(stream.handle, PyBytes_AS_STRING(bytes), size);
  if (got != size) piece = py::bytes(PyBytes_AS_STRING(bytes), got);
  stream.write(piece);
}

// Drops what the library holds: after a failure, unless the caller asked for partial output.
void drop_pending(Stream &stream) {
  char scrap[4096];
  while (stream.calls->pending(stream.handle) > 0) stream.calls->take(stream.handle, scrap, sizeof scrap);
}

void check_open(const Stream &stream, const char *what) {
  switch (stream.state) {
    case StreamState::open:
      return;
    case StreamState::finished:
      raise_usage(std::string(what) + " on a finished stream.");
    case StreamState::failed:
      raise_usage(std::string(what) + " on a stream that failed.");
    case StreamState::abandoned:
      raise_usage(std::string(what) + " on a closed stream.");
  }
}

[[noreturn]] void stream_failed(Stream &stream) {
  stream.state = StreamState::failed;
  hand_messages_on(stream.messages);
  if (stream.keep_partial) {
    hand_on(stream);
  } else {
    drop_pending(stream);
  }
  raise_failure(stream.calls->error(stream.handle));
}

// The output and the messages of a piece. When the output's write (or the messages' callable)
// raises, what the library had done is lost to the text, so the stream takes no more.
void pass_on(Stream &stream) {
  try {
    hand_on(stream);
    hand_messages_on(stream.messages);
  } catch (...) {
    stream.state = StreamState::failed;
    throw;
  }
}

size_t stream_write(Stream &stream, const py::object &piece) {
  InUse in_use(stream.busy);
  check_open(stream, "A write");
  InputBytes bytes(piece, stream.text_input, "data");
  const char *at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    size_t size = left < kFeedPiece ? left : kFeedPiece;
    verbit_status status;
    {
      py::gil_scoped_release released;
      status = stream.calls->feed(stream.handle, at, size);
    }
    if (status != VERBIT_OK) stream_failed(stream);
    pass_on(stream);
    at += size;
    left -= size;
    // A long write can be interrupted (Ctrl-C); how much of it went in is then unknown, so the
    // stream takes no more.
    if (left > 0 && PyErr_CheckSignals() != 0) {
      stream.state = StreamState::failed;
      throw py::error_already_set();
    }
  }
  return bytes.size();
}

void stream_finish(Stream &stream) {
  InUse in_use(stream.busy);
  check_open(stream, "A finish");
  verbit_status status;
  {
    py::gil_scoped_release released;
    status = stream.calls->finish(stream.handle);
  }
  if (status != VERBIT_OK) stream_failed(stream);
  pass_on(stream);
  stream.state = StreamState::finished;
}

// Ends the stream without finishing it (the with block raised): the library object is freed.
void stream_abandon(Stream &stream) {
  InUse in_use(stream.busy);
  if (stream.state == StreamState::open) stream.state = StreamState::abandoned;
  if (stream.handle && stream.text_input) stream.corrections = corrections_of(static_cast<verbit_decoder *>(stream.handle));
  if (stream.handle) {
    stream.calls->release(stream.handle);
    stream.handle = nullptr;
  }
}

struct Encoder : Stream {};
struct Decoder : Stream {};

Encoder *encoder_new(const py::object &output, const py::object &dictionary, const py::object &line_length,
                     const py::object &clock, const py::object &messages_to, const py::object &checked,
                     const py::object &threads) {
  int strength = checked_from(checked);
  auto made = std::make_unique<Encoder>();
  made->calls = &kEncoderCalls;
  made->write = output.attr("write");
  made->dictionary = dictionary;
  made->messages.callable = messages_to;
  Names names;
  verbit_options options = make_options(line_length, clock, true, false, names, made->messages, strength, threads_from(threads));
  verbit_encoder *encoder = nullptr;
  verbit_error *error = nullptr;
  const verbit_dictionary *words = handle_of(dictionary);
  verbit_status status;
  {
    // An encoder first checks that texts made from the dictionary can be read back.
    py::gil_scoped_release released;
    status = verbit_encoder_new(words, &options, nullptr, nullptr, &encoder, &error);
  }
  hand_messages_on(made->messages);
  if (status != VERBIT_OK) raise_owned_failure(error);
  made->handle = encoder;
  return made.release();
}

Decoder *decoder_new(const py::object &output, const py::object &dictionary, bool repairs, bool keep_partial,
                     const py::object &name, const py::object &messages_to, const py::object &threads) {
  auto made = std::make_unique<Decoder>();
  made->calls = &kDecoderCalls;
  made->write = output.attr("write");
  made->dictionary = dictionary;
  made->keep_partial = keep_partial;
  made->text_input = true;
  made->messages.callable = messages_to;
  Names names;
  set_name(name, names.input, names.has_input);
  verbit_options options = make_options(py::none(), py::none(), repairs, keep_partial, names, made->messages, 0, threads_from(threads));
  verbit_decoder *decoder = nullptr;
  verbit_error *error = nullptr;
  verbit_status status = verbit_decoder_new(handle_of(dictionary), &options, nullptr, nullptr, &decoder, &error);
  hand_messages_on(made->messages);
  if (status != VERBIT_OK) raise_owned_failure(error);
  made->handle = decoder;
  return made.release();
}

bool stream_exit(Stream &stream, const py::object &exception_type) {
  if (exception_type.is_none() && stream.state == StreamState::open) {
    stream_finish(stream);
  } else {
    stream_abandon(stream);
  }
  return false;
}

template <typename Kind>
void bind_stream(py::class_<Kind> &kind, const char *write_doc) {
  kind.def("write", [](Kind &stream, const py::object &piece) { return stream_write(stream, piece); },
           py::arg("data"), write_doc)
      .def("finish", [](Kind &stream) { stream_finish(stream); },
           "finish(self)\n--\n\nEnd the input and write the rest of the output. The output file is not closed.")
      .def("close",
           [](Kind &stream) {
             if (stream.state == StreamState::open) {
               stream_finish(stream);
             } else {
               stream_abandon(stream);
             }
           },
           "close(self)\n--\n\nFinish the stream if it is still open; then free it. Calling it again does nothing.")
      .def("__enter__", [](py::object self) { return self; }, "__enter__(self)\n--\n\n")
      .def("__exit__",
           [](Kind &stream, const py::object &type, const py::object &, const py::object &) {
             return stream_exit(stream, type);
           },
           "__exit__(self, exc_type, exc, traceback)\n--\n\nFinish the stream, or, when the block raised, free "
           "it unfinished.")
      .def_property_readonly("finished", [](const Kind &stream) { return stream.state == StreamState::finished; },
                             "True once finish() has succeeded.");
}

}  // namespace

PYBIND11_MODULE(_verbit, module) {
  // Each docstring begins with its signature in the form inspect.signature() and help() read
  // (name(parameters), then a line "--"), so that they show the real parameters and defaults.
  py::options options;
  options.disable_function_signatures();
  module.doc() = "The compiled layer of verbit over its C library; use the verbit package.";
  module.attr("FEED_PIECE") = kFeedPiece;

  module.def("version", [] { return std::string(verbit_version()); },
             "version()\n--\n\nThe library's version, as verbit --version shows it.");

  py::class_<Dictionary>(module, "Dictionary",
                         "A loaded dictionary: verbit's own word list, a word list, or the words of prose.\n\n"
                         "Read-only once loaded: one dictionary serves any number of encodes and decodes, "
                         "in any number of threads. Make one with Dictionary.builtin(), Dictionary.from_file() "
                         "or Dictionary.from_bytes().")
      .def(py::init([]() -> Dictionary * {
             throw py::type_error("make a Dictionary with Dictionary.builtin(), from_file() or from_bytes()");
           }),
           "__init__(self)\n--\n\nRefused: make a Dictionary with Dictionary.builtin(), from_file() or from_bytes().")
      .def_static("builtin", &dictionary_builtin, py::kw_only(), py::arg("only") = py::none(),
                  py::arg("messages") = py::none(),
                  "builtin(*, only=None, messages=None)\n--\n\n"
                  "verbit's own word list, built into the library.\n\n"
                  "only=\"encode\" or \"decode\" loads only what that direction needs (as -E and -D do; "
                  "faster for big lists); a list loaded so refuses the other with verbit.UsageError (verbit's "
                  "own list serves both whatever was asked). "
                  "messages, a callable, turns on the checks and statistics of -V: each of their lines "
                  "(a warning such as 'Disaster!!  Word a duplicated in dictionary.', or '72514 words in "
                  "dictionary: 16 bits per word') is passed to it as a str without its newline.")
      .def_static("from_file", &dictionary_from_file, py::arg("path"), py::arg("prose") = false, py::kw_only(),
                  py::arg("only") = py::none(), py::arg("messages") = py::none(),
                  "from_file(path, prose=False, *, only=None, messages=None)\n--\n\n"
                  "Load a word list (one word per line) or, with prose=True, the words of any text "
                  "(as -F and -T of the command line). Raises verbit.FileError when the file cannot be "
                  "read. only and messages: as for builtin().")
      .def_static("from_bytes", &dictionary_from_bytes, py::arg("data"), py::arg("prose") = false,
                  py::arg("name") = "<bytes>", py::kw_only(), py::arg("only") = py::none(),
                  py::arg("messages") = py::none(),
                  "from_bytes(data, prose=False, name='<bytes>', *, only=None, messages=None)\n--\n\n"
                  "Load a word list or, with prose=True, prose, from bytes; name names it in messages "
                  "as a file name would. only and messages: as for builtin().")
      .def_property_readonly("word_count",
                             [](const Dictionary &d) { return verbit_dictionary_word_count(d.handle); },
                             "The number of words a frame chooses from.")
      .def_property_readonly("bits_per_word",
                             [](const Dictionary &d) { return verbit_dictionary_bits_per_word(d.handle); },
                             "The data bits each word after the decoy carries.")
      .def_property_readonly("name", [](const Dictionary &d) { return text_from_bytes(d.name.data(), d.name.size()); },
                             "The file name or name it was loaded under.")
      .def("write_list", &dictionary_write_list, py::arg("file"),
           "write_list(self, file)\n--\n\n"
           "Write the dictionary as a word list, one word per line in its order (as -W): to a binary "
           "file object, or to the file a path names.")
      .def("__repr__", [](const Dictionary &d) {
        return "<verbit.Dictionary " + std::string(py::repr(text_from_bytes(d.name.data(), d.name.size()))) + ": " +
               std::to_string(verbit_dictionary_word_count(d.handle)) + " words, " +
               std::to_string(verbit_dictionary_bits_per_word(d.handle)) + " bits per word>";
      });

  module.def("encode", &encode, py::arg("data"), py::arg("dictionary") = py::none(), py::arg("line_length") = 65,
             py::arg("clock") = py::none(), py::kw_only(), py::arg("messages") = py::none(), py::arg("checked") = false,
             py::arg("threads") = 1,
             "encode(data, dictionary=None, line_length=65, clock=None, *, messages=None, checked=False, threads=1)\n--\n\n"
             "Encode data (bytes or any bytes-like object) as a cover text, a str, in one call.\n\n"
             "dictionary is a verbit.Dictionary (None: verbit's own word list). Lines are filled below "
             "line_length characters (1 to 4096, as -L). clock is the second that picks the decoy word "
             "(None: now; any integer, taken modulo 2**32). Raises verbit.DictionaryError when the "
             "dictionary cannot serve for encoding and verbit.UsageError for a line length outside 1 to 4096. "
             "messages, a callable, makes it a run of -V: each line the command line would print on "
             "standard error (the last frame's bits, the data's size) is passed to it as a str. "
             "checked=True writes the checked format (as -C), whose decoder corrects damaged, lost, added and "
             "swapped words; \"light\", \"default\" (the same as True) or \"heavy\" choose how many (as "
             "--checks). Any decoder reads either format without being told. threads (as -J) encodes a long "
             "input on that many threads (0: one a core), with the same text; the checked format is written by "
             "one.");
  module.def("encode_bytes", &encode_bytes, py::arg("data"), py::arg("dictionary") = py::none(),
             py::arg("line_length") = 65, py::arg("clock") = py::none(), py::kw_only(), py::arg("messages") = py::none(),
             py::arg("checked") = false, py::arg("threads") = 1,
             "encode_bytes(data, dictionary=None, line_length=65, clock=None, *, messages=None, checked=False, "
             "threads=1)\n--\n\n"
             "Encode data as encode() does, and give the cover text as bytes: the very bytes the command line "
             "writes, for any word list (one in Latin-1 too), without a str between.");
  module.def("decode", &decode, py::arg("text"), py::arg("dictionary") = py::none(), py::arg("repairs") = true,
             py::arg("keep_partial") = false, py::arg("name") = py::none(), py::kw_only(),
             py::arg("messages") = py::none(), py::arg("corrections") = py::none(), py::arg("threads") = 1,
             "decode(text, dictionary=None, repairs=True, keep_partial=False, name=None, *, messages=None, "
             "corrections=None, threads=1)\n--\n\n"
             "Decode a cover text (str or a bytes-like object) back into the bytes it carries, in one call.\n\n"
             "repairs=False takes words only as they stand, without reading the words a channel changed "
             "(no-break spaces, curly apostrophes, decomposed accents, case). Raises verbit.WordNotFound "
             "for a word not in the dictionary and verbit.DamagedText for a text cut off or changed; with "
             "keep_partial=True the exception's partial attribute holds the bytes decoded before the "
             "failure. name names the text in messages as the command line names an input file (None: "
             "standard input). messages, a callable, makes it a run of -V: each line the command line "
             "would print on standard error is passed to it as a str, and every unknown word is "
             "reported there before the decode fails at the end. A checked text is recognised by itself and "
             "its damaged words corrected; corrections, a callable, is passed each word corrected as a "
             "verbit.Correction (line, found, corrected), in the order of the text, before decode returns "
             "or raises (corrections=found.append collects them in a list). threads (as -J) decodes a long "
             "text on that many threads (0: one a core), with the same bytes and failures.");

  py::class_<Encoder> encoder(module, "Encoder",
                              "Encoder(output, dictionary=None, line_length=65, clock=None, *, messages=None, checked=False, "
                              "threads=1)\n--\n\n"
                              "Streaming encoder: data written to it goes out as cover text to output (anything "
                              "with a write method that takes bytes), as whole blocks are done. The options are "
                              "those of verbit.encode(). Use it in a with block, or call finish(); a with block "
                              "left by an exception leaves the text unfinished.");
  encoder.def(py::init(&encoder_new), py::arg("output"), py::arg("dictionary") = py::none(),
              py::arg("line_length") = 65, py::arg("clock") = py::none(), py::kw_only(),
              py::arg("messages") = py::none(), py::arg("checked") = false, py::arg("threads") = 1,
              "__init__(self, output, dictionary=None, line_length=65, clock=None, *, messages=None, checked=False, "
              "threads=1)"
              "\n--\n\n");
  bind_stream(encoder, "write(self, data)\n--\n\nEncode more data (any bytes-like object); returns the number of "
                       "bytes taken.");

  py::class_<Decoder> decoder(module, "Decoder",
                              "Decoder(output, dictionary=None, repairs=True, keep_partial=False, name=None, *, messages=None, "
                              "threads=1)\n--\n\n"
                              "Streaming decoder: cover text written to it (str or bytes) goes out as the bytes it "
                              "carries to output (anything with a write method that takes bytes), as they are "
                              "decoded: after a failure output holds the start of the data, and with keep_partial "
                              "also the bytes decoded up to the failure. The options are those of verbit.decode(). "
                              "Use it in a with block, or call finish(), which checks that the text was whole.");
  decoder.def(py::init(&decoder_new), py::arg("output"), py::arg("dictionary") = py::none(),
              py::arg("repairs") = true, py::arg("keep_partial") = false, py::arg("name") = py::none(),
              py::kw_only(), py::arg("messages") = py::none(), py::arg("threads") = 1,
              "__init__(self, output, dictionary=None, repairs=True, keep_partial=False, name=None, *, messages=None, "
              "threads=1)"
              "\n--\n\n");
  bind_stream(decoder, "write(self, data)\n--\n\nDecode more cover text (str or a bytes-like object); returns the "
                       "number of bytes taken.");
  decoder.def_property_readonly(
      "corrections",
      [](Decoder &stream) {
        if (!stream.handle) return py::reinterpret_steal<py::list>(PySequence_List(stream.corrections.ptr()));
        InUse in_use(stream.busy);
        return corrections_of(static_cast<verbit_decoder *>(stream.handle));
      },
      "The words of a checked text corrected so far, as a list of verbit.Correction (line, found, "
      "corrected) in the order of the text; empty for a plain text. Kept once the stream is closed.");

  // They are verbit's classes, whatever module made them.
  for (const char *name : {"Dictionary", "Encoder", "Decoder"}) module.attr(name).attr("__module__") = "verbit";
}
