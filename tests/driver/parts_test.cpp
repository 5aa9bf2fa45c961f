// The command line of parts: --parts=N+R and --parts alone, every file name an input after it,
// and the names the parts are written under.
#include "driver/parts.h"

#include <gtest/gtest.h>

#include "driver/command_line.h"

namespace {

// The unnamed namespace keeps this helper local to its file, so it can share its name with the one
// in command_line_test.cpp when both are linked into one program.
CommandLine read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "verbit");
  return read_command_line(static_cast<int>(arguments.size()), arguments.data());
}

}  // namespace

TEST(PartsCommandLine, AValueCountsThePartsAndNoValueJoins) {
  CommandLine encode = read({"-E", "--parts=3+2", "in", "out.txt"});
  EXPECT_EQ(encode.end, ScanEnd::Complete);
  EXPECT_EQ(encode.parts_data, 3);
  EXPECT_EQ(encode.parts_recovery, 2);
  EXPECT_FALSE(encode.join_parts);
  EXPECT_STREQ(encode.output_name, "out.txt");
  // 64+0 sits on two limits at once: the largest total, and no recovery parts.
  CommandLine single_dash = read({"-E", "-parts=64+0"});
  EXPECT_EQ(single_dash.parts_data, 64);
  EXPECT_EQ(single_dash.parts_recovery, 0);
  // Alone, --parts takes nothing from the next argument: it is the first part.
  CommandLine join = read({"-D", "--parts", "a", "b", "c", "--output=data"});
  EXPECT_EQ(join.end, ScanEnd::Complete);
  EXPECT_TRUE(join.join_parts);
  EXPECT_EQ(join.file_names, (std::vector<const char*>{"a", "b", "c"}));
  EXPECT_STREQ(join.output_option, "data");
}

TEST(PartsCommandLine, ValuesThatCountNoParts) {
  // The limit is on the sum: 65+0 and 40+25 both make 65, one above the accepted 64. 0+1 fails for
  // want of a data part.
  for (const char* value : {"--parts=", "--parts=3", "--parts=+2", "--parts=3+", "--parts=0+1", "--parts=3+2+1", "--parts=65+0",
                            "--parts=40+25", "--parts=3+02x", "--parts=-1+2"}) {
    CommandLine line = read({"-E", value});
    EXPECT_EQ(line.end, ScanEnd::Refused) << value;
    // rfind from position 0 tests only how the message begins, so its ending may change freely.
    EXPECT_EQ(line.refusal.rfind("--parts needs N+R", 0), 0u) << value << ": " << line.refusal;
  }
}

TEST(PartsCommandLine, PartFilesTakeTheirNumberBeforeTheExtension) {
  struct Case {
    const char* base;
    int part;
    const char* name;
  };
  const Case cases[] = {
      {"out.txt", 1, "out.1.txt"},       {"out.txt", 12, "out.12.txt"},   {"out", 3, "out.3"},
      {"a.b.c", 2, "a.b.2.c"},           {"dir.d/out", 2, "dir.d/out.2"}, {".hidden", 1, ".hidden.1"},
      {"dir/.hidden.txt", 4, "dir/.hidden.4.txt"},
  };
  // The number goes before the last dot of the file name proper. The dot in "dir.d/out" belongs to
  // the folder, and the one opening ".hidden" starts no extension, so both get the number at the
  // end.
  for (const Case& c : cases) EXPECT_EQ(part_file_name(c.base, c.part), c.name) << c.base;
}
