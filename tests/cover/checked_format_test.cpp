// What the writer and reader of checked texts agree on: the dictionary's identity however the
// dictionary was loaded, the keystream's jump, the identity token, and the sign of a checked text.
#include "cover/checked_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cover/checked_decoder.h"
#include "dictionary/builtin_words.h"
#include "dictionary/dictionary_builder.h"
#include "random/generators.h"
#include "support/test_support.h"

namespace {

const std::string kWordListFile = std::string(VERBIT_SOURCE_DIR) + "/data/words";

}  // namespace

TEST(CheckedFormatFields, IdentityOfTheListAsWritten) {
  TestRun builtin_run;
  use_builtin_words(builtin_run.state);
  EXPECT_EQ(dictionary_identity(*builtin_run.state.dictionary), 0x287c85a4u);

  // The same list loaded from its file, and with only its index left, as a decoding load keeps it.
  for (bool index_only : {false, true}) {
    TestRun loaded_run;
    FILE* list = std::fopen(kWordListFile.c_str(), "rb");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(build_dictionary(loaded_run.state, list, false, true, false), kStatusOk);
    std::fclose(list);
    Dictionary& loaded = *loaded_run.state.dictionary;
    if (index_only) {
      loaded.word_list.entries.clear();
      loaded.has_words = false;
    }
    EXPECT_EQ(dictionary_identity(loaded), 0x287c85a4u) << index_only;
    std::vector<const char*> texts;
    EXPECT_EQ(dictionary_word(loaded, 0, texts), "Aachen");
    EXPECT_EQ(dictionary_word(loaded, 72513, texts), "zygotes");
  }
  EXPECT_EQ(identity_text(0x287c85a4u), "287c85a4");
}

TEST(CheckedFormatFields, KeystreamJumpMatchesSteps) {
  uint32_t stepped = kKeystreamSeed;
  for (uint64_t n = 0; n <= 3000; ++n) {
    ASSERT_EQ(keystream_state_after(n), stepped) << n;
    generator_step(stepped);
  }
  // Far jumps agree with jumps taken in two halves.
  uint32_t half = keystream_state_after(1u << 20);
  uint32_t state = half;
  for (int i = 0; i < 5; ++i) generator_step(state);
  EXPECT_EQ(keystream_state_after((1u << 20) + 5), state);
}

TEST(CheckedFormatFields, IdentityTokens) {
  struct Case {
    const char* token;
    int64_t value;
  };
  const Case cases[] = {{"287c85a4", 0x287c85a4}, {"287C85A4", 0x287c85a4}, {"00000000", 0}, {"ffffffff", 0xffffffff},
                        {"287c85a", -1},         {"287c85a45", -1},       {"287c85g4", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(identity_from_text(c.token), c.value) << c.token;
}

TEST(CheckedFormatFields, TheSignOfACheckedText) {
  struct Case {
    std::string text;
    bool checked;
  };
  const Case cases[] = {
      {"Aachen verbit-2 287c85a4 amble.\n", true},
      {"Hi Bob,\n\n> Aachen verbit-2 287c85a4 amble\n", true},
      // The marker alone tells the format: a damaged identity after it is the checked reader's.
      {"Aachen verbit-2 287c85a4", true},
      {"Aachen verbit-2 28zc85a4 amble\n", true},
      {"Aachen verbit-2", false},  // the marker may go on in the next piece
      {"Aachen verbit-23 287c85a4\n", false},
      {"Aachen amble verbit-3 287c85a4\n", false},
      {"Aachen extincted pluckiest packaged\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(holds_checked_marker(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size()), c.checked) << c.text;
}
