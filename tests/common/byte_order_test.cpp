// Values read from bytes come out the same on little- and big-endian machines.
#include "common/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

// Fixed byte arrays go through the loads and are checked against worked constants, against a
// memcpy of the same bytes on the host, and against each other through a byte swap.
TEST(ByteOrder, LoadsTakeTheOrderTheyName) {
  const unsigned char bytes[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(load_big_endian_64(bytes), 0x0123456789ABCDEFull);
  EXPECT_EQ(load_little_endian_64(bytes), 0xEFCDAB8967452301ull);
  EXPECT_EQ(load_little_endian_32(bytes), 0x67452301u);
  // A plain char pointer must work as well: from byte 4 on, 89 AB CD EF read lowest byte first is
  // 0xEFCDAB89.
  EXPECT_EQ(load_little_endian_32(reinterpret_cast<const char*>(bytes + 4)), 0xEFCDAB89u);
}

TEST(ByteOrder, AgreesWithTheMachinesOwnLoadInItsOrder) {
  const unsigned char bytes[] = {0xFE, 0x02, 0x80, 0x7F, 0x00, 0xC3, 0x11, 0x9A};
  uint64_t native;
  std::memcpy(&native, bytes, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  EXPECT_EQ(load_big_endian_64(bytes), native);
#else
  EXPECT_EQ(load_little_endian_64(bytes), native);
#endif
  EXPECT_EQ(load_big_endian_64(bytes), __builtin_bswap64(load_little_endian_64(bytes)));
}
