// The checked format through the command line: -C and --checks write it, -D reads it without being
// told, mends damaged, dropped, added and swapped words and lost lines and says where, refuses
// another dictionary naming both, and fails naming the blocks it cannot mend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>

#include "e2e/e2e_helpers.h"
#include "support/cover_lines.h"

namespace {

using e2e::Scratch;

// Loses `count` lines of words far apart (three lines or more between them) whose words all stand
// in one block of `block_words` words, at most `most` words in all: what the block's check can
// restore once the runs are found.
void lose_lines_in_one_block(Lines& lines, std::mt19937& random, size_t count, size_t block_words, size_t most) {
  const size_t header_words = 17;
  std::vector<Place> places = symbol_places(lines);
  std::vector<std::pair<size_t, size_t>> line_blocks;  // (line, block) of the lines inside one block
  for (size_t k = 0; k < places.size();) {
    size_t line = places[k].line, first = k;
    while (k < places.size() && places[k].line == line) ++k;
    if (line == 0 || line + 1 == lines.size() || first < header_words) continue;
    size_t block = (first - header_words) / block_words;
    if ((k - 1 - header_words) / block_words == block) line_blocks.push_back({line, block});
  }
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::vector<size_t> chosen;
    size_t block = line_blocks[random() % line_blocks.size()].second, words = 0;
    for (int tries = 0; tries < 50 && chosen.size() < count; ++tries) {
      const std::pair<size_t, size_t> picked = line_blocks[random() % line_blocks.size()];
      const size_t line = picked.first, in = picked.second;  // named, not bound: lambdas capture them
      bool apart = std::all_of(chosen.begin(), chosen.end(), [&](size_t c) { return line > c + 3 || c > line + 3; });
      if (in != block || !apart || words + lines[line].size() > most) continue;
      chosen.push_back(line);
      words += lines[line].size();
    }
    if (chosen.size() < count) continue;
    std::sort(chosen.rbegin(), chosen.rend());
    for (size_t line : chosen) lines.erase(lines.begin() + static_cast<long>(line));
    return;
  }
  ADD_FAILURE() << "no " << count << " lines far apart in one block";
}

ProcessResult encode(const std::vector<std::string>& options, const std::string& data) {
  std::vector<std::string> arguments = {"-E"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  Scratch scratch;
  return e2e::run_verbit_in(scratch.dir(), arguments, data);
}

ProcessResult decode(const std::vector<std::string>& options, const std::string& text) {
  std::vector<std::string> arguments = {"-D"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  Scratch scratch;
  return e2e::run_verbit_in(scratch.dir(), arguments, text);
}

std::string checked_text(const std::string& data, const std::string& strength = "-C") {
  ProcessResult made = encode({strength}, data);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  return made.out;
}

}  // namespace

TEST(CheckedFormat, RoundTripsEverySizeAndStrength) {
  // Sizes at the edges of a block (480 bytes) and of the trailer that follows the data.
  const size_t sizes[] = {0, 1, 2, 3, 469, 470, 471, 479, 480, 481, 950, 961, 5000};
  for (const char* strength : {"--checks=light", "-C", "--checks=heavy"}) {
    for (size_t size : sizes) {
      std::string data = random_bytes(size, static_cast<uint32_t>(size) + 1);
      std::string text = checked_text(data, strength);
      ProcessResult back = decode({}, text);
      ASSERT_EQ(back.status, 0) << strength << " " << size << ": " << back.err;
      EXPECT_EQ(back.err, "");
      ASSERT_EQ(back.out, data) << strength << " " << size;
    }
  }
}

TEST(CheckedFormat, MarkerAndIdentityFollowTheDecoy) {
  Lines lines = split_text(checked_text("abc"));
  ASSERT_GE(lines[0].size(), 3u);
  EXPECT_EQ(lines[0][1], "verbit-2");
  // The first 32 bits of the SHA-256 of the built-in list as -W writes it.
  EXPECT_EQ(lines[0][2], "287c85a4");
  // The plain format stays as it was: no marker.
  ProcessResult plain = encode({}, "abc");
  EXPECT_EQ(plain.out.find("verbit-2"), std::string::npos);
}

TEST(CheckedFormat, FilesPipesAndDashesAsThePlainFormat) {
  Scratch scratch;
  std::string data = random_bytes(3000, 9);
  scratch.write("data", data);
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-EC", "data", "text"});
  ASSERT_EQ(made.status, 0) << made.err;
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "-", "copy"}, scratch.read("text"));
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(scratch.read("copy"), data);
  ProcessResult piped = run_process("/bin/sh", {"-c", e2e::verbit_command() + " --encode --checked " + e2e::quoted(scratch.path("data")) +
                                                         " | " + e2e::verbit_command() + " -D"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, data);
}

TEST(CheckedFormat, DamageIsMendedAndReported) {
  struct Case {
    const char* name;
    std::function<void(Lines&, std::mt19937&)> damage;
    const char* strength = "-C";
  };
  const std::vector<std::string> others = {"apple", "Zurich", "overturned", "quietly", "xqzzy", "wrongly"};
  auto place_of = [](const Lines& lines, std::mt19937& random) {
    std::vector<Place> places = symbol_places(lines);
    return places[random() % places.size()];
  };
  const Case cases[] = {
      {"one word replaced", [&](Lines& l, std::mt19937& r) { Place p = place_of(l, r); l[p.line][p.word] = others[r() % others.size()]; }},
      {"five words replaced",
       [&](Lines& l, std::mt19937& r) {
         for (int k = 0; k < 5; ++k) {
           Place p = place_of(l, r);
           l[p.line][p.word] = others[r() % others.size()];
         }
       }},
      {"a word dropped", [&](Lines& l, std::mt19937& r) { Place p = place_of(l, r); l[p.line].erase(l[p.line].begin() + static_cast<long>(p.word)); }},
      {"a word added",
       [&](Lines& l, std::mt19937& r) { Place p = place_of(l, r); l[p.line].insert(l[p.line].begin() + static_cast<long>(p.word), "quietly"); }},
      {"two words swapped",
       [&](Lines& l, std::mt19937& r) {
         std::vector<Place> places = symbol_places(l);
         size_t k = r() % (places.size() - 1);
         std::swap(l[places[k].line][places[k].word], l[places[k + 1].line][places[k + 1].word]);
       }},
      {"two words glued",
       [&](Lines& l, std::mt19937& r) {
         Place p = place_of(l, r);
         while (p.word + 1 >= l[p.line].size()) p = place_of(l, r);
         // Punctuation between them would still part them.
         std::string& word = l[p.line][p.word];
         while (word.back() == '.' || word.back() == ',' || word.back() == '?' || word.back() == '!') word.pop_back();
         word += l[p.line][p.word + 1];
         l[p.line].erase(l[p.line].begin() + static_cast<long>(p.word) + 1);
       }},
      {"one line lost",
       [&](Lines& l, std::mt19937& r) {
         // A line with words on it: the empty lines between paragraphs carry none.
         size_t line = 1 + r() % (l.size() - 2);
         while (l[line].empty()) line = 1 + r() % (l.size() - 2);
         l.erase(l.begin() + static_cast<long>(line));
       }},
      // Blocks of 256 words (default) and 272 (heavy), whose checks restore 14 and 30 words.
      {"two lines lost from one block", [&](Lines& l, std::mt19937& r) { lose_lines_in_one_block(l, r, 2, 256, 14); }},
      {"two lines lost from one block, heavy", [&](Lines& l, std::mt19937& r) { lose_lines_in_one_block(l, r, 2, 272, 30); },
       "--checks=heavy"},
      {"three lines lost from one block, heavy", [&](Lines& l, std::mt19937& r) { lose_lines_in_one_block(l, r, 3, 272, 30); },
       "--checks=heavy"},
  };
  // The built-in list, a word list read with -F and prose read with -T, each of 16 bits a word.
  Scratch scratch;
  scratch.write("prose", e2e::prose_from(e2e::generated_words(70000, 8), 9));
  const std::vector<std::vector<std::string>> dictionaries = {{}, {"-F", e2e::kSystemWords}, {"-T", scratch.path("prose")}};
  std::mt19937 random(2027);
  for (const std::vector<std::string>& dictionary : dictionaries) {
    std::string shown = dictionary.empty() ? "the built-in list" : dictionary[0];
    for (const Case& c : cases) {
      std::vector<std::string> options = {c.strength};
      options.insert(options.end(), dictionary.begin(), dictionary.end());
      for (int round = 0; round < test_rounds(4); ++round) {
        std::string data = random_bytes(1500 + static_cast<size_t>(round) * 311, static_cast<uint32_t>(round) + 40);
        ProcessResult made = encode(options, data);
        ASSERT_EQ(made.status, 0) << made.err;
        Lines lines = split_text(made.out);
        c.damage(lines, random);
        ProcessResult back = decode(dictionary, join_text(lines));
        ASSERT_EQ(back.status, 0) << shown << ", " << c.name << ", round " << round << ": " << back.err;
        ASSERT_EQ(back.out, data) << shown << ", " << c.name << ", round " << round;
        EXPECT_NE(back.err.find(" corrected, on line"), std::string::npos) << shown << ", " << c.name << ": " << back.err;
      }
    }
  }
}

TEST(CheckedFormat, CorrectionsNamedByLineAndWordUnderVerbose) {
  Lines lines = split_text(checked_text(random_bytes(2000, 3)));
  // Two lines of words get one wrong word each, one of them no dictionary word; the words keep
  // their punctuation, which the decoder passes over.
  size_t a = 3, b = 8;
  while (lines[a].size() < 2) ++a;
  while (b <= a || lines[b].empty()) ++b;
  auto bare = [](std::string word) {
    while (word.back() == '.' || word.back() == ',' || word.back() == '?' || word.back() == '!') word.pop_back();
    return word;
  };
  std::string first = bare(lines[a][1]);
  std::string second = bare(lines[b][0]);
  lines[a][1] = "apple";
  lines[b][0] = "xqzzy";
  std::string where = "on lines " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + ".\n";
  ProcessResult quiet = decode({}, join_text(lines));
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "2 words corrected, " + where);
  ProcessResult loud = decode({"-V"}, join_text(lines));
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_NE(loud.err.find("Word \"apple\" on line " + std::to_string(a + 1) + " corrected to \"" + first + "\".\n"),
            std::string::npos) << loud.err;
  EXPECT_NE(loud.err.find("Word \"xqzzy\" on line " + std::to_string(b + 1) + " corrected to \"" + second + "\".\n"),
            std::string::npos) << loud.err;
  EXPECT_NE(loud.err.find("2 words corrected, " + where), std::string::npos);
}

TEST(CheckedFormat, TextAroundIsPassedOver) {
  std::string data = random_bytes(1200, 4);
  std::string text = checked_text(data);
  std::string quoted = "Hello Bob,\n\nhere it is:\n\n";
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) quoted += "> " + line + "\n";
  quoted += "\n-- \nAlice, who signs every mail\n";
  ProcessResult back = decode({}, quoted);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, data);
  EXPECT_EQ(back.err, "");
}

TEST(CheckedFormat, AnotherDictionaryNamesBoth) {
  std::string text = checked_text(random_bytes(500, 5));
  ProcessResult system = encode({"-C", "-F", e2e::kSystemWords}, "x");
  ASSERT_EQ(system.status, 0) << system.err;
  std::string other = split_text(system.out)[0][2];
  ProcessResult back = decode({"-F", e2e::kSystemWords}, text);
  EXPECT_EQ(back.status, 2);
  EXPECT_EQ(back.out, "");
  EXPECT_EQ(back.err, "Checked text in standard input was made with dictionary 287c85a4; this list is " + other + ".\n");
}

TEST(CheckedFormat, WhatCannotBeMendedIsNamedByLineAndNotWritten) {
  Scratch scratch;
  Lines lines = split_text(checked_text(random_bytes(2500, 6)));
  // Every word of lines 12 to 14 replaced: far more than one block's check can mend.
  for (size_t l = 11; l <= 13; ++l)
    for (std::string& word : lines[l]) word = "apple";
  scratch.write("text", join_text(lines));
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "text", "copy"});
  EXPECT_EQ(back.status, 2);
  EXPECT_FALSE(scratch.exists("copy"));
  EXPECT_EQ(back.err.rfind("Checked text in input file text cannot be corrected:\nBlock ", 0), 0u) << back.err;
  EXPECT_NE(back.err.find(" cannot be corrected.\n"), std::string::npos) << back.err;
  long long first_line = 0, last_line = 0;
  size_t at = back.err.find(", lines ");
  ASSERT_NE(at, std::string::npos) << back.err;
  ASSERT_EQ(std::sscanf(back.err.c_str() + at, ", lines %lld to %lld)", &first_line, &last_line), 2) << back.err;
  EXPECT_LE(first_line, 12);
  EXPECT_GE(last_line, 14);
}

TEST(CheckedFormat, CutOffTextFails) {
  Lines lines = split_text(checked_text(random_bytes(3000, 7)));
  lines.resize(lines.size() / 2);
  ProcessResult back = decode({}, join_text(lines));
  EXPECT_EQ(back.status, 2);
  EXPECT_NE(back.err.find("it was cut off.\n"), std::string::npos) << back.err;
}

TEST(CheckedFormat, RefusesDictionariesThatCannotCarryIt) {
  Scratch scratch;
  // One word carries no bit: the smallest list is two words, as for the plain format.
  scratch.write("small", e2e::word_list_text(e2e::generated_words(1, 1)));
  ProcessResult refused = e2e::run_verbit_in(scratch.dir(), {"-E", "-C", "-F", "small"}, "x");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "Word list file small has too few words (1): at least 2 are needed.\n");
  std::vector<std::string> words = e2e::generated_words(70000, 2);
  words.push_back("verbit-2");
  scratch.write("marked", e2e::word_list_text(words));
  ProcessResult marked = e2e::run_verbit_in(scratch.dir(), {"-E", "-C", "-F", "marked"}, "x");
  EXPECT_EQ(marked.status, 2);
  EXPECT_EQ(marked.err, "The checked format cannot use word list file marked: it holds the word \"verbit-2\", which marks checked texts.\n");
  ProcessResult strength = e2e::run_verbit_in(scratch.dir(), {"-E", "--checks=medium"}, "x");
  EXPECT_EQ(strength.status, 2);
  EXPECT_EQ(strength.err, "--checks needs light, default or heavy, not \"medium\".\n");
}

// A list may hold the marker as a word, alone or between bytes that part words: its plain texts
// then hold it too, and must read back as plain texts; no checked text is written with it.
TEST(CheckedFormat, APlainTextOfAListThatHoldsTheMarkerReadsBack) {
  const std::vector<std::string> markers = {"verbit-2", "\xC3\xA9verbit-2\xC3\xA9", "\xC3verbit-2\xA2teau"};
  for (const std::string& marker : markers) {
    Scratch scratch;
    // 17 words: the marker stands about once in 17 words, so in the first 4 KiB of the text.
    std::vector<std::string> words = e2e::generated_words(16, 3);
    words.push_back(marker);
    scratch.write("marked", e2e::word_list_text(words));
    std::string data = random_bytes(3000, 7);
    ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "marked"}, data);
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_NE(made.out.substr(0, 4096).find("verbit-2"), std::string::npos) << marker;
    ProcessResult read = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", "marked"}, made.out);
    EXPECT_EQ(read.status, 0) << marker << ": " << read.err;
    EXPECT_EQ(read.out, data) << marker;
    ProcessResult checked = e2e::run_verbit_in(scratch.dir(), {"-E", "-C", "-F", "marked"}, data);
    EXPECT_EQ(checked.status, 2) << marker;
    EXPECT_EQ(checked.err, "The checked format cannot use word list file marked: it holds the word \"verbit-2\", which marks checked texts.\n");
  }
}

TEST(CheckedFormat, WordListAndProseDictionaries) {
  Scratch scratch;
  std::string prose = e2e::prose_from(e2e::generated_words(70000, 8), 9);
  scratch.write("prose", prose);
  std::string data = random_bytes(2000, 10);
  for (std::vector<std::string> dictionary : {std::vector<std::string>{"-F", e2e::kSystemWords}, std::vector<std::string>{"-T", scratch.path("prose")}}) {
    std::vector<std::string> options = {"-C"};
    options.insert(options.end(), dictionary.begin(), dictionary.end());
    ProcessResult made = encode(options, data);
    ASSERT_EQ(made.status, 0) << made.err;
    Lines lines = split_text(made.out);
    lines[2][0] = lines[3][0];
    ProcessResult back = decode(dictionary, join_text(lines));
    ASSERT_EQ(back.status, 0) << dictionary[0] << ": " << back.err;
    EXPECT_EQ(back.out, data);
    EXPECT_EQ(back.err, "1 word corrected, on line 3.\n");
  }
}

TEST(CheckedFormat, ADamagedIdentityTokenIsMendedOrNamed) {
  // The marker tells the format whatever follows it; the header's check, which covers the list's
  // identity, confirms this list's identity in place of a damaged token, or the message names it.
  std::string data = random_bytes(700, 11);
  std::string text = checked_text(data);
  auto with_identity = [&](const std::string& token) {
    std::string changed = text;
    changed.replace(changed.find("287c85a4"), 8, token);
    return changed;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case mended[] = {
      {"a letter no digit", with_identity("28zc85a4")},
      {"a digit short", with_identity("287c85a")},
      {"another identity", with_identity("287c85a5")},
  };
  for (const Case& c : mended) {
    ProcessResult back = decode({"-V"}, c.text);
    ASSERT_EQ(back.status, 0) << c.name << ": " << back.err;
    EXPECT_EQ(back.out, data) << c.name;
    std::string token = c.text.substr(c.text.find("verbit-2 ") + 9);
    token.resize(token.find(' '));
    EXPECT_NE(back.err.find("Word \"" + token + "\" on line 1 corrected to \"287c85a4\".\n"), std::string::npos) << c.name << ": " << back.err;
  }
  // Without its identity the first header word stands in its place, and the header is one short.
  std::string lost = text;
  lost.erase(lost.find(" 287c85a4"), 9);
  ProcessResult back = decode({}, lost);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, data);
  // Another list confirms nothing.
  ProcessResult other = decode({"-F", e2e::kSystemWords}, with_identity("28zc85a4"));
  ProcessResult system = encode({"-C", "-F", e2e::kSystemWords}, "x");
  ASSERT_EQ(system.status, 0) << system.err;
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.out, "");
  EXPECT_EQ(other.err, "Checked text in standard input has a damaged identity token, \"28zc85a4\" on line 1, and its header does not read "
                       "with this list, " + split_text(system.out)[0][2] + ".\n");
}

TEST(CheckedFormat, ChannelsThatChangeSpacesAndLineEnds) {
  std::string data = random_bytes(1500, 13);
  std::string text = checked_text(data);
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"no-break spaces", replaced(text, " ", "\xC2\xA0")},
      {"tabs", replaced(text, " ", "\t")},
      {"carriage returns", replaced(text, "\n", "\r\n")},
      {"one long line", replaced(text, "\n", " ")},
  };
  for (const Case& c : cases) {
    ProcessResult back = decode({}, c.text);
    EXPECT_EQ(back.status, 0) << c.name << ": " << back.err;
    EXPECT_EQ(back.out, data) << c.name;
    EXPECT_EQ(back.err, "") << c.name;
  }
}

TEST(CheckedFormat, HeavyChecksMendTwoLostLines) {
  // Two lines a line apart: one span of missing words in a block, which only the heavy checks cover.
  std::string data = random_bytes(5000, 14);
  for (size_t first : {size_t{10}, size_t{21}, size_t{40}}) {
    Lines lines = split_text(checked_text(data, "--checks=heavy"));
    size_t second = first + 2;
    while (lines[first].empty()) ++first;
    second = first + 2;
    while (lines[second].empty()) ++second;
    lines.erase(lines.begin() + static_cast<long>(second));
    lines.erase(lines.begin() + static_cast<long>(first));
    ProcessResult back = decode({}, join_text(lines));
    ASSERT_EQ(back.status, 0) << "lines " << first + 1 << " and " << second + 1 << ": " << back.err;
    EXPECT_EQ(back.out, data);
  }
}
