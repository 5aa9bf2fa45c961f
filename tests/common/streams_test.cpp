// The data streams: failures kept with their errno, labels for messages.
#include "common/streams.h"

#include <gtest/gtest.h>

#include <cerrno>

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

TEST(Streams, CloseReportsAFullDevice) {
  OutputStream out;
  out.file = std::fopen("/dev/full", "w");
  ASSERT_NE(out.file, nullptr);
  write_output(out, "some bytes", 10);
  EXPECT_FALSE(close_output(out));
  EXPECT_EQ(out.error, ENOSPC);
  // The FILE is gone even though its close failed; a second close reports failure, touching nothing.
  EXPECT_EQ(out.file, nullptr);
  EXPECT_FALSE(close_output(out));
}

TEST(Streams, LargeWritesArriveWhole) {
  char* buffer = nullptr;
  size_t size = 0;
  OutputStream out;
  out.file = open_memstream(&buffer, &size);
  std::string big(3 * kStreamBlockSize + 17, 'q');
  write_output(out, big.data(), big.size());
  write_output_byte(out, '!');
  EXPECT_TRUE(close_output(out));
  EXPECT_EQ(std::string(buffer, size), big + "!");
  free(buffer);
}
