// The usage text, one block laid out as the user sees it. It always names the built-in default
// dictionary, whatever -F or -T said before -U.
#include "driver/usage.h"

#include "verbit.h"

// The adjacent literals join into one format string, so its four %s take the arguments strictly in
// order: the program name for the title and again for the call line, then the list name, then the
// version. A line added with its own %s needs its argument at the same place in that order, and a
// literal percent sign must be written %%. The limits shown, such as 4096 characters or 8 threads,
// are plain text here and follow no constant, so they change by hand.
void print_usage(FILE* stream, const char* program_name) {
  std::fprintf(stream,
               "%s  --  Encode binary file as words.  Call\n"
               "           with %s [input [output]]\n"
               "\n"
               "   Options:\n"
               "             -C      Checked text that mends damage (--checks=light|heavy)\n"
               "             -D      Decode\n"
               "             -E      Encode\n"
               "             -F file Use <file> as dictionary\n"
               "             -J n    Use n threads (default: one a core, up to 8)\n"
               "             -L n    Break lines at n characters (1 <= n <= 4096)\n"
               "             -T file Take dictionary from text file\n"
               "             -U      Print this message\n"
               "             -V      Verbose/verify: make extra checks, show all warnings\n"
               "             -W file Write dictionary to file\n"
               "\n"
               "   Flags may be grouped (-DV), values attached (-L40, -Fwords), and every option\n"
               "   has a long form: --checked --decode --encode --file=file --line-length=n\n"
               "   --text=file --threads=n --help (-h) --verbose --write=file --version.\n"
               "   -- ends the options.  Parts: -E --parts=N+R, then -D --parts any N of them.\n"
               "\n"
               "Default dictionary: %s\n"
               "verbit %s by the verbit authors; see README.md for contact and bug reports.\n",
               program_name, program_name, kBuiltinListName, verbit_version());
}

// Takes the number from verbit_version(), as the last line of the usage text does, so the two
// agree; a build that leaves VERBIT_VERSION undefined prints "verbit unknown".
void print_version(FILE* stream) { std::fprintf(stream, "verbit %s\n", verbit_version()); }
