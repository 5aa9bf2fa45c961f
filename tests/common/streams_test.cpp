// The data streams: failures kept with their errno, labels for messages.
#include "common/streams.h"

#include "common/file_streams.h"

#include <gtest/gtest.h>

#include <cerrno>

// These tests drive the output and input streams directly, with no encoder or decoder around them.
// Output goes either to a FILE, whose errors show up in the stream when it is closed, or to no
// sink at all, where blocks wait until they are taken. Input is fed by hand into the stream's
// block.
TEST(Streams, Labels) {
  InputStream in;
  OutputStream out;
  EXPECT_EQ(input_label(in), "standard input");
  EXPECT_EQ(output_label(out), "standard output");
  in.name = "data.bin";
  out.name = "cover.txt";
  EXPECT_EQ(input_label(in), "input file data.bin");
  EXPECT_EQ(output_label(out), "output file cover.txt");
}

// /dev/full opens normally and refuses the data with ENOSPC only once buffered bytes reach the
// device, so ten bytes can fail as late as the close.
TEST(Streams, CloseReportsAFullDevice) {
  OutputStream out;
  write_to_file(out, std::fopen("/dev/full", "w"));
  ASSERT_NE(output_file(out), nullptr);
  write_output(out, "some bytes", 10);
  EXPECT_FALSE(close_output_file(out));
  EXPECT_EQ(out.error, ENOSPC);
  // The FILE is gone even though its close failed; a second close reports failure, touching nothing.
  EXPECT_EQ(output_file(out), nullptr);
  EXPECT_FALSE(close_output_file(out));
}

TEST(Streams, LargeWritesArriveWhole) {
  char* buffer = nullptr;
  size_t size = 0;
  OutputStream out;
  write_to_file(out, open_memstream(&buffer, &size));
  std::string big(3 * kStreamBlockSize + 17, 'q');
  write_output(out, big.data(), big.size());
  write_output_byte(out, '!');
  // The close has to come before the comparison: open_memstream sets buffer and size only on a
  // flush or close.
  EXPECT_TRUE(close_output_file(out));
  EXPECT_EQ(std::string(buffer, size), big + "!");
  free(buffer);
}

TEST(Streams, WithoutASinkBlocksWaitUntilTaken) {
  OutputStream out;
  std::string big(2 * kStreamBlockSize + 5, 'z');
  write_output(out, big.data(), big.size());
  // Before the flush only the two full blocks count as pending; the last 5 bytes join them
  // afterwards.
  EXPECT_EQ(pending_output(out), 2 * kStreamBlockSize);
  ASSERT_TRUE(flush_output(out));
  std::string taken(big.size(), '\0');
  EXPECT_EQ(take_output(out, taken.data(), 7), 7u);
  EXPECT_EQ(take_output(out, taken.data() + 7, taken.size()), big.size() - 7);
  EXPECT_EQ(taken, big);
  EXPECT_EQ(pending_output(out), 0u);
}

TEST(Streams, FedBytesFollowTheUnreadOnes) {
  InputStream in;
  EXPECT_EQ(take_input(in, "abcdef", 6), 6u);
  // Four of the six bytes count as read, so the next feed keeps "ef", moves it to the front and
  // puts "gh" behind it.
  in.position = 4;
  EXPECT_EQ(take_input(in, "gh", 2), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.block.get()), in.size), "efgh");
  EXPECT_EQ(in.block[in.size], 0);
  std::string many(kStreamBlockSize, 'x');
  // The block already holds 4 unread bytes, so a feed of a whole block is accepted only in part.
  EXPECT_EQ(take_input(in, many.data(), many.size()), kStreamBlockSize - 4);
}
