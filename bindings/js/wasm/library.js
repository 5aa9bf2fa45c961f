// library.js: the callbacks of entry.c, given to emscripten's linker: they pass each message and
// each block of written bytes to the functions the package set on the module when it made it.
mergeInto(LibraryManager.library, {
  verbit_js_message: function (context, text) {
    Module['verbitMessage'](context, text);
  },
  verbit_js_write: function (context, bytes, size) {
    return Module['verbitWrite'](context, bytes, size);
  },
});
