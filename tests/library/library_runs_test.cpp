// Encoders and decoders over more than one text: a reset starts a new one as a new object would,
// a failure's code comes back from every later call, and a callback that calls back into its own
// object is refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "library/library_helpers.h"
#include "support/test_support.h"
#include "verbit.h"

using library_test::Result;
using library_test::decode_whole;
using library_test::encode_whole;
using library_test::options_with;

namespace {

// Takes encoders and decoders through resets, failures and calls from inside their own callbacks,
// and checks the output against a fresh encode_whole or the data that went in. Output lands in a
// Sink, which can be told to fail, in a Nested, whose callback calls the running object back, or
// stays pending. Each test makes and frees its own objects, so the tests do not depend on their
// order. The options all carry kClock, so that two encodings of the same data can be compared byte
// for byte.
constexpr int64_t kClock = 1700000000;

// Fails every write while fail is set.
struct Sink {
  std::string bytes;
  bool fail = false;
};

int write_to_sink(void* context, const char* bytes, size_t size) {
  auto* sink = static_cast<Sink*>(context);
  // A nonzero return reports the write as failed. Nothing is appended, so bytes holds only what
  // was accepted.
  if (sink->fail) return ENOSPC;
  sink->bytes.append(bytes, size);
  return 0;
}

}  // namespace

// One encoder and one decoder for many texts, each reset at another point of the last: finished,
// failed, in the middle, and with output still waiting to be taken.
TEST(LibraryReset, ARestartedObjectWorksAsANewOne) {
  verbit_options options = options_with(kClock);
  // The encoder and the decoder share this sink. That works because they take turns and bytes is
  // cleared before each run that is compared.
  Sink sink;
  verbit_encoder* encoder = nullptr;
  verbit_decoder* decoder = nullptr;
  ASSERT_EQ(verbit_encoder_new(nullptr, &options, write_to_sink, &sink, &encoder, nullptr), VERBIT_OK);
  ASSERT_EQ(verbit_decoder_new(nullptr, &options, write_to_sink, &sink, &decoder, nullptr), VERBIT_OK);
  // Size 0 covers a text made with no data at all, and 700000 one that is long enough to be
  // written in many parts.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{700000}}) {
    std::string data = random_bytes(size, static_cast<uint32_t>(size) + 1);
    // The reference: what an encoder with no past makes of the same data and options.
    Result fresh = encode_whole(nullptr, options, data);
    // The last run is left failed, then half fed, before the reset.
    sink.fail = true;
    // The statuses are ignored on purpose: the sink refuses writes, and it does not matter here
    // whether feed or finish notices first.
    verbit_encoder_feed(encoder, data.data(), data.size());
    verbit_encoder_finish(encoder);
    ASSERT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);
    EXPECT_EQ(verbit_encoder_error(encoder), nullptr);
    sink.fail = false;
    // Leaves a text begun but not finished, so the next reset has to drop these four bytes; if
    // they stayed, the comparison below would fail.
    ASSERT_EQ(verbit_encoder_feed(encoder, "half", 4), VERBIT_OK);
    ASSERT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);
    // Cleared after the reset, so that nothing written for the abandoned text is counted.
    sink.bytes.clear();
    ASSERT_EQ(verbit_encoder_feed(encoder, data.data(), data.size()), VERBIT_OK);
    ASSERT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
    EXPECT_EQ(sink.bytes, fresh.bytes) << size;
    ASSERT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);

    // No separator follows the last word, so more letters could still come: feed accepts it, and
    // the unknown word shows only at finish.
    ASSERT_EQ(verbit_decoder_feed(decoder, "Bolt frobnicate", 15), VERBIT_OK);
    EXPECT_EQ(verbit_decoder_finish(decoder), VERBIT_ERROR_WORD_NOT_FOUND);
    ASSERT_EQ(verbit_decoder_reset(decoder), VERBIT_OK);
    EXPECT_EQ(verbit_decoder_error(decoder), nullptr);
    // The sink still holds the encoder's text, which would otherwise stand in front of the decoded
    // data.
    sink.bytes.clear();
    ASSERT_EQ(verbit_decoder_feed(decoder, fresh.bytes.data(), fresh.bytes.size()), VERBIT_OK);
    ASSERT_EQ(verbit_decoder_finish(decoder), VERBIT_OK);
    EXPECT_EQ(sink.bytes, data) << size;
    ASSERT_EQ(verbit_decoder_reset(decoder), VERBIT_OK);
  }
  verbit_encoder_free(encoder);
  verbit_decoder_free(decoder);
}

// A reset decoder tells the next text's format from that text: a plain text after a checked one,
// and a checked one after a plain one, each decodes as a new decoder would decode it.
TEST(LibraryReset, EachTextIsToldItsOwnFormat) {
  verbit_options plain = options_with(kClock);
  verbit_options checked = options_with(kClock);
  checked.checked = VERBIT_CHECKED;
  std::string data = random_bytes(3000, 7);
  // The index is the round below: 0 is the plain text, 1 the checked one.
  std::string texts[] = {encode_whole(nullptr, plain, data).bytes, encode_whole(nullptr, checked, data).bytes};
  Sink sink;
  verbit_decoder* decoder = nullptr;
  // Created with the plain options for both kinds, so a checked text has to be recognized from its
  // own content.
  ASSERT_EQ(verbit_decoder_new(nullptr, &plain, write_to_sink, &sink, &decoder, nullptr), VERBIT_OK);
  // The order covers plain to checked, checked to plain and checked to checked, with one decoder
  // throughout.
  for (int round : {0, 1, 0, 1, 1, 0}) {
    sink.bytes.clear();
    ASSERT_EQ(verbit_decoder_feed(decoder, texts[round].data(), texts[round].size()), VERBIT_OK) << round;
    ASSERT_EQ(verbit_decoder_finish(decoder), VERBIT_OK) << round;
    EXPECT_EQ(sink.bytes, data) << round;
    // The texts are undamaged, so any other count would be a false correction or one left over
    // from an earlier round.
    EXPECT_EQ(verbit_decoder_corrections(decoder), 0u);
    ASSERT_EQ(verbit_decoder_reset(decoder), VERBIT_OK);
  }
  verbit_decoder_free(decoder);
}

// With no write callback the output waits inside the encoder, and a reset has to discard it along
// with the rest of the run.
TEST(LibraryReset, WaitingOutputIsForgotten) {
  verbit_options options = options_with(kClock);
  verbit_encoder* encoder = nullptr;
  ASSERT_EQ(verbit_encoder_new(nullptr, &options, nullptr, nullptr, &encoder, nullptr), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_feed(encoder, "first", 5), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
  // Makes sure there is something to forget; otherwise the check for 0 after the reset would prove
  // nothing.
  ASSERT_GT(verbit_encoder_pending(encoder), 0u);
  ASSERT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);
  EXPECT_EQ(verbit_encoder_pending(encoder), 0u);
  ASSERT_EQ(verbit_encoder_feed(encoder, "second", 6), VERBIT_OK);
  ASSERT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
  std::string text(verbit_encoder_pending(encoder), '\0');
  // The string is exactly as long as the pending output, so a single take has to deliver all of
  // it.
  EXPECT_EQ(verbit_encoder_take(encoder, text.data(), text.size()), text.size());
  EXPECT_EQ(text, encode_whole(nullptr, options, "second").bytes);
  verbit_encoder_free(encoder);
  EXPECT_EQ(verbit_encoder_reset(nullptr), VERBIT_ERROR_USAGE);
  EXPECT_EQ(verbit_decoder_reset(nullptr), VERBIT_ERROR_USAGE);
}

// After a failure every feed and finish gives the failure's own code, not a code of its own.
TEST(LibraryFailures, EveryLaterCallGivesTheFirstFailuresCode) {
  std::string text = encode_whole(nullptr, options_with(kClock), "data").bytes;
  const struct {
    const char* name;
    std::string text;
    verbit_status code;
  } cases[] = {
      {"unknown word", "Bolt frobnicate zzxq", VERBIT_ERROR_WORD_NOT_FOUND},
      {"damaged", text.substr(0, text.rfind(' ')), VERBIT_ERROR_DAMAGED},
  };
  for (const auto& c : cases) {
    verbit_options options = options_with(kClock);
    verbit_decoder* decoder = nullptr;
    ASSERT_EQ(verbit_decoder_new(nullptr, &options, nullptr, nullptr, &decoder, nullptr), VERBIT_OK);
    // The failure may come from feed or wait until finish; first keeps whichever it is.
    verbit_status first = verbit_decoder_feed(decoder, c.text.data(), c.text.size());
    if (first == VERBIT_OK) first = verbit_decoder_finish(decoder);
    EXPECT_EQ(first, c.code) << c.name;
    // Copied into a string, so the later calls are compared with the message as it stood right
    // after the failure.
    std::string message = verbit_error_message(verbit_decoder_error(decoder));
    EXPECT_EQ(verbit_decoder_feed(decoder, "Apple", 5), c.code) << c.name;
    EXPECT_EQ(verbit_decoder_finish(decoder), c.code) << c.name;
    // A null pointer with a length of 3 is a bad argument in itself, yet the earlier failure has
    // to win. Neither case expects VERBIT_ERROR_USAGE, so the two cannot be confused.
    EXPECT_EQ(verbit_decoder_feed(decoder, nullptr, 3), c.code) << c.name;
    EXPECT_EQ(verbit_error_code(verbit_decoder_error(decoder)), c.code) << c.name;
    EXPECT_EQ(verbit_error_message(verbit_decoder_error(decoder)), message) << c.name;
    verbit_decoder_free(decoder);
  }
}

namespace {

// A callback that calls its own encoder or decoder back, once.
struct Nested {
  // One of the two pointers is set, by the call that creates the object; call_back_in picks the
  // encoder's or the decoder's function by which one is not null.
  verbit_encoder* encoder = nullptr;
  verbit_decoder* decoder = nullptr;
  int call = 0;  // which call the callback makes
  bool done = false;
  verbit_status status = VERBIT_OK;
  // Starts at a count that a take into 16 bytes cannot return, so a 0 shows that the call was made
  // and refused.
  size_t taken = 99;
  std::string bytes;
};

// The test's trace prints these as numbers, from 0 for kFeed to 3 for kTake.
enum NestedCall { kFeed, kFinish, kReset, kTake };

void call_back_in(Nested& nested) {
  if (nested.done) return;
  // Set before the call, so that a callback raised by the nested call returns at once instead of
  // recursing.
  nested.done = true;
  char room[16];
  switch (nested.call) {
    case kFeed:
      nested.status = nested.encoder != nullptr ? verbit_encoder_feed(nested.encoder, "x", 1)
                                                : verbit_decoder_feed(nested.decoder, "Apple ", 6);
      break;
    case kFinish:
      nested.status = nested.encoder != nullptr ? verbit_encoder_finish(nested.encoder)
                                                : verbit_decoder_finish(nested.decoder);
      break;
    case kReset:
      nested.status = nested.encoder != nullptr ? verbit_encoder_reset(nested.encoder)
                                                : verbit_decoder_reset(nested.decoder);
      break;
    case kTake:
      nested.taken = nested.encoder != nullptr ? verbit_encoder_take(nested.encoder, room, sizeof room)
                                               : verbit_decoder_take(nested.decoder, room, sizeof room);
      break;
  }
}

int write_and_call_back(void* context, const char* bytes, size_t size) {
  auto* nested = static_cast<Nested*>(context);
  nested->bytes.append(bytes, size);
  call_back_in(*nested);
  // The callback itself reports success, so a failure of the run can only come from the nested
  // call.
  return 0;
}

// The text is ignored; the message only serves as the moment to call back.
void message_and_call_back(void* context, const char*) { call_back_in(*static_cast<Nested*>(context)); }

}  // namespace

// Tries 16 combinations: encoder or decoder, four nested calls, and the write or the message
// callback. In each one the nested call is refused and the outer run fails as well.
TEST(LibraryFailures, ACallbackCallingItsOwnObjectFailsIt) {
  const std::string message = "The run was called from inside one of its own callbacks.\n";
  std::string data = random_bytes(5000, 3);
  std::string text = encode_whole(nullptr, options_with(kClock), data).bytes;
  for (bool encoding : {true, false}) {
    for (int call : {kFeed, kFinish, kReset, kTake}) {
      for (bool from_messages : {false, true}) {
        SCOPED_TRACE(std::string(encoding ? "encoder" : "decoder") + " call " + std::to_string(call) +
                     (from_messages ? " from the message callback" : " from the write callback"));
        Nested nested;
        nested.call = call;
        // Verbose is turned on for the message cases, so that an undamaged run has something to
        // report and the callback is reached.
        verbit_options options = options_with(kClock, from_messages ? 1 : 0);
        if (from_messages) {
          options.message = message_and_call_back;
          options.message_context = &nested;
        }
        // The messages' case keeps the output pending, so that only the message callback calls back.
        verbit_write_fn write = from_messages ? nullptr : write_and_call_back;
        verbit_status outer;
        const verbit_error* error;
        if (encoding) {
          // The new object's address is stored straight into nested, where the callback looks for
          // it once feeding starts.
          ASSERT_EQ(verbit_encoder_new(nullptr, &options, write, &nested, &nested.encoder, nullptr), VERBIT_OK);
          outer = verbit_encoder_feed(nested.encoder, data.data(), data.size());
          if (outer == VERBIT_OK) outer = verbit_encoder_finish(nested.encoder);
          error = verbit_encoder_error(nested.encoder);
        } else {
          ASSERT_EQ(verbit_decoder_new(nullptr, &options, write, &nested, &nested.decoder, nullptr), VERBIT_OK);
          outer = verbit_decoder_feed(nested.decoder, text.data(), text.size());
          if (outer == VERBIT_OK) outer = verbit_decoder_finish(nested.decoder);
          error = verbit_decoder_error(nested.decoder);
        }
        // Without a callback the run would simply succeed, and the checks below would be about
        // nothing.
        ASSERT_TRUE(nested.done);
        EXPECT_EQ(outer, VERBIT_ERROR_USAGE);
        // Take returns a byte count and has no status, so its refusal shows as 0 bytes.
        if (call == kTake) {
          EXPECT_EQ(nested.taken, 0u);
        } else {
          EXPECT_EQ(nested.status, VERBIT_ERROR_USAGE);
        }
        EXPECT_EQ(verbit_error_message(error), message);
        if (encoding) {
          // The failure outlasts the callback: an ordinary call from outside is still refused
          // until the reset.
          EXPECT_EQ(verbit_encoder_feed(nested.encoder, "y", 1), VERBIT_ERROR_USAGE);
          // Outside a callback the object can be made new again.
          EXPECT_EQ(verbit_encoder_reset(nested.encoder), VERBIT_OK);
          verbit_encoder_free(nested.encoder);
        } else {
          EXPECT_EQ(verbit_decoder_feed(nested.decoder, "Apple", 5), VERBIT_ERROR_USAGE);
          EXPECT_EQ(verbit_decoder_reset(nested.decoder), VERBIT_OK);
          verbit_decoder_free(nested.decoder);
        }
      }
    }
  }
}
