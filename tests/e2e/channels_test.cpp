// Cover texts through the channels people send them by: encoded with verbit's own word list,
// passed through the channel, decoded. A channel that only moves words about must give every byte
// back; one that changes words must make the decoder fail, never succeed with other data. Prose in
// UTF-8 (German, French, Polish, Russian, Japanese) gives whole words, a cover text in UTF-8 with
// lines filled by characters, and exact round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

const std::string kShippedList = std::string(VERBIT_SOURCE_DIR) + "/data/words";

// A mail client's view of the text: python3's email package builds a message whose body carries
// the text in the given transfer encoding, and reads the body back from the message's bytes.
const char* kMimeScript = R"(import email, email.policy, sys
from email.message import EmailMessage
text = open(sys.argv[1], encoding="utf-8").read()
message = EmailMessage()
message["Subject"] = "minutes"
message.set_content(text, cte=sys.argv[2])
wire = message.as_bytes(policy=email.policy.SMTP)
assert sys.argv[2].encode() in wire
parsed = email.message_from_bytes(wire, policy=email.policy.default)
sys.stdout.write(parsed.get_body().get_content())
)";

enum class Outcome { Exact, Refused };

struct ChannelCase {
  const char* name;
  std::string command;  // a filter from standard input to standard output; {dir} is the folder
  Outcome outcome;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class Channels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(Channels, GiveTheDataBackOrARefusal) {
  const ChannelCase& c = GetParam();
  Scratch scratch;
  const std::string data = random_bytes(3000, 77);
  scratch.write("data", data);
  scratch.write("mime.py", kMimeScript);
  ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", kShippedList, "data", "cover"});
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  ProcessResult passed = run_shell("cd " + e2e::quoted(scratch.dir()) + " && (" + e2e::with_dir(c.command, scratch.dir()) +
                                   ") < cover > passed");
  ASSERT_EQ(passed.status, 0) << passed.err;
  ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", kShippedList, "passed", "copy"});
  if (c.outcome == Outcome::Exact) {
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "");
    EXPECT_TRUE(scratch.read("copy") == data);
  } else {
    EXPECT_NE(scratch.read("passed"), scratch.read("cover")) << "the channel changed nothing";
    EXPECT_EQ(decoded.status, 2);
    EXPECT_NE(decoded.err.find("not found in dictionary."), std::string::npos) << decoded.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Channels,
    ::testing::Values(
        ChannelCase{"Folded", "fold -s -w 30", Outcome::Exact},
        ChannelCase{"Refilled", "fmt -w 50", Outcome::Exact},
        ChannelCase{"CrlfLineEnds", "sed 's/$/\\r/'", Outcome::Exact},
        ChannelCase{"OneLongLine", "tr '\\n' ' '", Outcome::Exact},
        ChannelCase{"MimeQuotedPrintable", "cat > in && python3 mime.py in quoted-printable", Outcome::Exact},
        ChannelCase{"MimeBase64", "cat > in && python3 mime.py in base64", Outcome::Exact},
        // Quoted twice in replies, then stripped by the one-liner the README gives.
        ChannelCase{"QuotedReply", "sed 's/^/> /' | sed 's/^/> /' | sed -E 's/^(> ?)+//'", Outcome::Exact},
        // Smart quotes: the list holds no apostrophe, so nothing changes.
        ChannelCase{"SmartQuotes", "sed \"s/'/\\xE2\\x80\\x99/g\"", Outcome::Exact},
        // Capitals after a full stop: the text puts sentence marks only before capitals already.
        ChannelCase{"CapitalAfterFullStop", "sed -E 's/([.?!] +)([a-z])/\\1\\u\\2/g'", Outcome::Exact},
        // Capitals at every line start: the word is read with its case ignored, since no
        // capitalised word of the list has a lowercase twin.
        ChannelCase{"CapitalAtLineStarts", "sed -E 's/^([a-z])/\\u\\1/'", Outcome::Exact}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Prose in UTF-8 as a dictionary (-T).

struct ProseSample {
  const char* name;
  std::string prose;
  std::vector<std::string> some_words;  // words -W must give whole
};

void PrintTo(const ProseSample& c, std::ostream* os) { *os << c.name; }

bool is_valid_utf8(const std::string& path) {
  return run_shell("iconv -f UTF-8 -t UTF-8 " + e2e::quoted(path) + " > /dev/null").status == 0;
}

std::vector<std::string> lines_in(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> words;
  for (std::string line; std::getline(lines, line);) words.push_back(line);
  return words;
}

size_t utf8_characters(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

class Utf8Prose : public ::testing::TestWithParam<ProseSample> {};

TEST_P(Utf8Prose, GivesWholeWordsAndAUtf8CoverText) {
  const ProseSample& c = GetParam();
  Scratch scratch;
  scratch.write("prose", c.prose);
  ASSERT_TRUE(is_valid_utf8(scratch.path("prose")));
  ProcessResult listed = e2e::run_verbit_in(scratch.dir(), {"-T", "prose", "-W", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> words = lines_in(scratch.read("list"));
  for (const std::string& word : c.some_words)
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word << " is not among the words";
  EXPECT_TRUE(is_valid_utf8(scratch.path("list")));

  const std::string data = random_bytes(2000, 31);
  scratch.write("data", data);
  ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), {"-E", "-T", "prose", "data", "cover"});
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_TRUE(is_valid_utf8(scratch.path("cover"))) << scratch.read("cover");
  // Lines are filled to 65 characters, not bytes: a line holds at most 65 and two marks.
  e2e::Layout layout = e2e::read_layout(scratch.read("cover"), {words.begin(), words.end()}, true);
  EXPECT_TRUE(layout.problems.empty()) << ::testing::PrintToString(layout.problems);
  EXPECT_LE(layout.lowest_line_length, 65);
  EXPECT_GE(layout.highest_line_length, 65);
  for (const std::string& line : lines_in(scratch.read("cover")))
    EXPECT_LE(utf8_characters(line), 65u + 2) << line;
  // Through UTF-16 and back, as a channel that re-encodes text does.
  ProcessResult passed = run_shell("cd " + e2e::quoted(scratch.dir()) +
                                   " && iconv -f UTF-8 -t UTF-16 cover | iconv -f UTF-16 -t UTF-8 > passed");
  ASSERT_EQ(passed.status, 0) << passed.err;
  ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), {"-D", "-T", "prose", "passed", "copy"});
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_TRUE(scratch.read("copy") == data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Prose,
    ::testing::Values(
        ProseSample{"German",
                    "Die Straße führt über die Brücke. Größere Häuser stehen am Ufer, und die Mädchen\n"
                    "laufen schnell über den Platz. Im Frühling blühen Äpfel und Birnen; übermorgen\n"
                    "öffnet das Café wieder, sagt Herr Müller – so heißt der Wirt.\n",
                    {"Straße", "führt", "über", "Brücke", "Größere", "Häuser", "Mädchen", "Frühling", "Äpfel",
                     "übermorgen", "öffnet", "Café", "Müller", "heißt"}},
        ProseSample{"French",
                    "L'été dernier, nous sommes allés à la fenêtre de l'hôtel. «\u00A0Où est le garçon\u00A0?\u00A0»\n"
                    "demanda l'élève. Le théâtre était déjà fermé, mais la forêt restait très belle à\n"
                    "Noël. Ça m'a ému ; Éric, lui, n'a rien dit.\n",
                    {"L'été", "allés", "à", "fenêtre", "l'hôtel", "Où", "garçon", "l'élève", "théâtre", "était",
                     "déjà", "forêt", "très", "Noël", "Ça", "m'a", "ému", "Éric"}},
        ProseSample{"Polish",
                    "Łódź leży w środkowej Polsce. Źródło wody było czyste, a żółw pływał w stawie.\n"
                    "Gęś gęgała głośno, kiedy mąż wrócił z Krakowa. Świat się zmienia, ale ludzie\n"
                    "pozostają tacy sami. Żadna ćma nie przyleciała.\n",
                    {"Łódź", "leży", "środkowej", "Źródło", "żółw", "pływał", "Gęś", "gęgała", "głośno", "mąż",
                     "wrócił", "Świat", "się", "zmienia", "pozostają", "Żadna", "ćma"}},
        // Two bytes a letter: filled by bytes, its lines would stop near 33 characters.
        ProseSample{"Russian",
                    "Вчера вечером мы гуляли по старому парку. Листья шуршали под ногами, а в небе\n"
                    "светила луна. Бабушка рассказывала нам сказки о далёких странах и храбрых героях.\n"
                    "Утром Иван поехал в город, чтобы купить хлеба и молока. Жизнь здесь течёт\n"
                    "медленно, но счастливо.\n",
                    {"Вчера", "вечером", "гуляли", "старому", "Листья", "шуршали", "Бабушка", "рассказывала",
                     "далёких", "Иван", "Жизнь", "течёт", "счастливо"}},
        // Three bytes a letter and no spaces: every clause between marks is one word.
        ProseSample{"Japanese",
                    "今日は朝から雨が降っている。窓の外では、子供たちが傘を差して、学校へ歩いていく。\n"
                    "駅前の本屋で、新しい辞書を買った。夕方には晴れるそうだ。母は台所で、\n"
                    "魚を焼きながら歌っている。明日は、友達と山へ行く予定だ。\n",
                    {"今日は朝から雨が降っている", "窓の外では", "子供たちが傘を差して", "学校へ歩いていく",
                     "駅前の本屋で", "新しい辞書を買った", "夕方には晴れるそうだ", "母は台所で",
                     "魚を焼きながら歌っている", "明日は", "友達と山へ行く予定だ"}}),
    [](const ::testing::TestParamInfo<ProseSample>& info) { return std::string(info.param.name); });

// The decoy is capitalised a character at a time: a UTF-8 letter becomes its capital when that
// takes as many bytes, and stays as it is otherwise; the text stays UTF-8 and decodes.
TEST(Utf8Decoy, IsCapitalisedWholeOrLeftAlone) {
  struct Case {
    std::string first, capital;  // both words begin with first; the decoy must begin with capital
  } cases[] = {{"ł", "Ł"}, {"é", "É"}, {"ÿ", "Ÿ"}, {"ı", "ı"}, {"ß", "ß"}, {"中", "中"}};
  for (const Case& c : cases) {
    Scratch scratch;
    scratch.write("words", c.first + "ab\n" + c.first + "cd\n");
    scratch.write("data", "verbit");
    ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", "words", "data", "cover"});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    std::string cover = scratch.read("cover");
    EXPECT_EQ(cover.substr(0, c.capital.size()), c.capital) << cover;
    EXPECT_TRUE(is_valid_utf8(scratch.path("cover"))) << cover;
    ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), {"-D", "-F", "words", "cover"});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, "verbit");
  }
}

}  // namespace
