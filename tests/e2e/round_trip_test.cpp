// Encoding and then decoding gives back the same bytes, for every kind of dictionary, every
// awkward data size, and every way of handing the data over: named files, "-", the standard
// streams without names, and a shell pipe from one verbit into the other.
#include <gtest/gtest.h>

#include <numeric>
#include <tuple>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

using Dictionary = e2e::DictionaryKind;
enum class Data { Empty, OneByte, TwoBytes, ThreeBytes, FillsLastFrame, OneAfterFill, AllOnes, AllZeros, EveryByteValue, SeveralKiB };
// DashNames passes "-" for both file names and NoNames passes none. Both use the standard streams,
// so they share one branch in the test.
enum class Channel { Files, DashNames, NoNames, ShellPipe };

// The lcm gives the shortest run of bits that is both whole bytes and whole frames. With 11 bits,
// lcm(8, 11) is 88, or 11 bytes, and three times that is 33 bytes: 264 bits in exactly 24 frames.
// One byte more leaves 8 bits in a 25th frame, which then needs 3 bits of fill.
std::string make_data(Data kind, int bits) {
  // Bytes whose bit length is a whole number of frames: the last frame holds no fill.
  size_t whole_frames = static_cast<size_t>(std::lcm(8, bits) / 8) * 3;
  switch (kind) {
    case Data::Empty: return "";
    case Data::OneByte: return "\xA5";
    // The explicit length matters: built from the bare literal, the string would end at the
    // leading zero byte and be empty.
    case Data::TwoBytes: return std::string("\x00\xFF", 2);
    case Data::ThreeBytes: return "abc";
    case Data::FillsLastFrame: return random_bytes(whole_frames, 5);
    case Data::OneAfterFill: return random_bytes(whole_frames + 1, 6);
    case Data::AllOnes: return std::string(whole_frames + 2, '\xFF');
    case Data::AllZeros: return std::string(1000, '\0');
    case Data::EveryByteValue: {
      std::string bytes;
      // The values run up, then down, then up again, 768 bytes in all, so each byte value appears
      // with different neighbours.
      for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(round == 1 ? 255 - b : b);
      return bytes;
    }
    case Data::SeveralKiB: return random_bytes(6 * 1024 + 7, 7);
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
  // warn when a new kind is not handled above.
  return "";
}

// The result becomes part of a test name, so it must be distinct for each kind and hold only
// letters, digits and underscores.
const char* name_of(Data d) {
  switch (d) {
    case Data::Empty: return "Empty";
    case Data::OneByte: return "OneByte";
    case Data::TwoBytes: return "TwoBytes";
    case Data::ThreeBytes: return "ThreeBytes";
    case Data::FillsLastFrame: return "FillsLastFrame";
    case Data::OneAfterFill: return "OneAfterFill";
    case Data::AllOnes: return "AllOnes";
    case Data::AllZeros: return "AllZeros";
    case Data::EveryByteValue: return "EveryByteValue";
    case Data::SeveralKiB: return "SeveralKiB";
  }
  return "";
}

const char* name_of(Channel c) {
  switch (c) {
    case Channel::Files: return "Files";
    case Channel::DashNames: return "DashNames";
    case Channel::NoNames: return "NoNames";
    case Channel::ShellPipe: return "ShellPipe";
  }
  return "";
}

using RoundTripCase = std::tuple<Dictionary, Data, Channel>;

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, GivesBackTheSameBytes) {
  auto [dictionary_kind, data_kind, channel] = GetParam();
  Scratch scratch;
  e2e::DictionaryFile dictionary = e2e::make_dictionary(dictionary_kind, scratch);
  const std::string data = make_data(data_kind, dictionary.bits);
  // Written for every channel, though only Files and ShellPipe read it. The other two pass the
  // same bytes as standard input.
  scratch.write("data", data);
  const std::vector<std::string> with_dictionary = {dictionary.option, dictionary.path};
  // Builds the mode, then the dictionary option and its path, then the names. Encoder and decoder
  // therefore always get the same dictionary.
  auto args = [&](const char* mode, std::vector<std::string> names) {
    std::vector<std::string> all = {mode};
    all.insert(all.end(), with_dictionary.begin(), with_dictionary.end());
    all.insert(all.end(), names.begin(), names.end());
    return all;
  };

  // Each branch fills this in. A failed ASSERT leaves the test at once, so the comparison at the
  // end only sees the result of runs that succeeded.
  std::string copy;
  switch (channel) {
    case Channel::Files: {
      ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), args("-E", {"data", "cover"}));
      ASSERT_EQ(encoded.status, 0) << encoded.err;
      EXPECT_EQ(encoded.out, "");
      EXPECT_EQ(encoded.err, "");
      ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), args("-D", {"cover", "copy"}));
      ASSERT_EQ(decoded.status, 0) << decoded.err;
      EXPECT_EQ(decoded.out, "");
      EXPECT_EQ(decoded.err, "");
      // Checked before reading, so that with Empty data a copy that was never written cannot pass
      // for an empty one.
      ASSERT_TRUE(scratch.exists("copy"));
      copy = scratch.read("copy");
      break;
    }
    case Channel::DashNames:
    case Channel::NoNames: {
      std::vector<std::string> names = channel == Channel::DashNames ? std::vector<std::string>{"-", "-"}
                                                                     : std::vector<std::string>{};
      ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), args("-E", names), data);
      ASSERT_EQ(encoded.status, 0) << encoded.err;
      EXPECT_EQ(encoded.err, "");
      // The encoder's captured output is the decoder's whole input. It is not expected to be empty
      // here, as it is with named files.
      ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), args("-D", names), encoded.out);
      ASSERT_EQ(decoded.status, 0) << decoded.err;
      EXPECT_EQ(decoded.err, "");
      copy = decoded.out;
      break;
    }
    case Channel::ShellPipe: {
      std::string dictionary_args = dictionary.option + " " + e2e::quoted(dictionary.path);
      // The cd covers both sides, since a pipeline binds tighter than &&. By default a shell
      // reports the status of the last command, the decoder, so an encoder failure has to show in
      // the error text or in the comparison.
      ProcessResult piped = run_shell("cd " + e2e::quoted(scratch.dir()) + " && " + e2e::verbit_command() + " -E " +
                                      dictionary_args + " < data | " + e2e::verbit_command() + " -D " +
                                      dictionary_args + " > copy");
      ASSERT_EQ(piped.status, 0) << piped.err;
      EXPECT_EQ(piped.err, "");
      copy = scratch.read("copy");
      break;
    }
  }
  EXPECT_EQ(copy.size(), data.size());
  // Compared as a bool so that a failure does not print kilobytes of binary data; the size check
  // above already reports both lengths.
  EXPECT_TRUE(copy == data) << "the copy differs from the data";
}

// Combine runs the full product, 4 dictionaries by 10 data kinds by 4 channels, or 160 cases.
// GoogleTest requires the generated names to be unique, hence all three parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTrip,
    ::testing::Combine(::testing::Values(Dictionary::PowerOfTwo, Dictionary::Generated, Dictionary::System,
                                         Dictionary::Prose),
                       ::testing::Values(Data::Empty, Data::OneByte, Data::TwoBytes, Data::ThreeBytes,
                                         Data::FillsLastFrame, Data::OneAfterFill, Data::AllOnes, Data::AllZeros,
                                         Data::EveryByteValue, Data::SeveralKiB),
                       ::testing::Values(Channel::Files, Channel::DashNames, Channel::NoNames, Channel::ShellPipe)),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
      return std::string(e2e::name_of(std::get<0>(info.param))) + "_" + name_of(std::get<1>(info.param)) + "_" +
             name_of(std::get<2>(info.param));
    });

// The dictionaries above carry the number of bits the round trips assume.
TEST(RoundTrip, DictionariesCarryTheExpectedBitsPerWord) {
  Scratch scratch;
  for (Dictionary kind : {Dictionary::PowerOfTwo, Dictionary::Generated, Dictionary::System, Dictionary::Prose}) {
    e2e::DictionaryFile dictionary = e2e::make_dictionary(kind, scratch);
    ProcessResult result = e2e::run_verbit_in(scratch.dir(), {"-V", "-W", "/dev/null", dictionary.option, dictionary.path});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string summary = " bits per word\n";
    // Also keeps the size() - 2 below from wrapping around on very short output.
    ASSERT_GE(result.err.size(), summary.size());
    // The search starts before the final newline, so it finds the one that ends the previous line.
    // With a single line rfind gives npos, and adding 1 wraps to 0, which takes the whole text.
    std::string last_line = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
    // The leading ": " anchors the number, so an expected 1 would not match the end of 11.
    EXPECT_NE(last_line.find(": " + std::to_string(dictionary.bits) + summary), std::string::npos)
        << e2e::name_of(kind) << ": " << last_line;
  }
}

}  // namespace
