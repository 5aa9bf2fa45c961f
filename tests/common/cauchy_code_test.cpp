// The parts' erasure code: every choice of N of the N+R parts gives the data back, and the matrix
// has the ones it is scaled to have.
#include "common/cauchy_code.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/galois_field.h"

namespace {

// The symbols of all N+R parts of one row, data parts first.
std::vector<uint16_t> all_parts(const CauchyCode& code, const std::vector<uint16_t>& data) {
  std::vector<uint16_t> parts(data);
  parts.resize(static_cast<size_t>(code.data + code.recovery));
  cauchy_recovery_row(code, data.data(), parts.data() + code.data);
  return parts;
}

// Every subset of N of the parts (bit i of a mask: part i), checked on a few rows.
void expect_every_subset_rebuilds(int n, int r) {
  CauchyCode code = make_cauchy_code(n, r);
  std::vector<std::vector<uint16_t>> rows = {std::vector<uint16_t>(static_cast<size_t>(n), 0),
                                             std::vector<uint16_t>(static_cast<size_t>(n), 0xFFFF)};
  std::vector<uint16_t> mixed;
  for (int k = 0; k < n; ++k) mixed.push_back(static_cast<uint16_t>(0x1234 * (k + 1) ^ 0x9E37));
  rows.push_back(mixed);
  for (unsigned mask = 0; mask < (1u << (n + r)); ++mask) {
    if (__builtin_popcount(mask) != n) continue;
    std::vector<int> chosen;
    for (int i = 0; i < n + r; ++i)
      if (mask & (1u << i)) chosen.push_back(i);
    CauchyRebuild rebuild;
    ASSERT_TRUE(make_cauchy_rebuild(code, chosen, rebuild)) << n << "+" << r << " mask " << mask;
    for (const std::vector<uint16_t>& data : rows) {
      std::vector<uint16_t> parts = all_parts(code, data);
      std::vector<uint16_t> symbols, back(static_cast<size_t>(n));
      for (int part : chosen) symbols.push_back(parts[static_cast<size_t>(part)]);
      cauchy_rebuild_row(rebuild, symbols.data(), back.data());
      ASSERT_EQ(back, data) << n << "+" << r << " mask " << mask;
    }
  }
}

}  // namespace

TEST(CauchyCode, EverySubsetOfNPartsRebuildsTheData) {
  const int shapes[][2] = {{1, 1}, {1, 3}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 4}, {5, 3}, {8, 4}, {2, 0}};
  for (const auto& shape : shapes) expect_every_subset_rebuilds(shape[0], shape[1]);
}

TEST(CauchyCode, TheLargestShapeRebuildsFromItsRecoveryParts) {
  // 32 data parts from the last 32 of 64: mostly recovery parts, the hardest choice to invert.
  CauchyCode code = make_cauchy_code(32, 32);
  std::vector<uint16_t> data;
  for (int k = 0; k < 32; ++k) data.push_back(static_cast<uint16_t>(k * 2654435761u >> 16));
  std::vector<uint16_t> parts = all_parts(code, data);
  std::vector<int> chosen;
  for (int i = 20; i < 52; ++i) chosen.push_back(i);
  CauchyRebuild rebuild;
  ASSERT_TRUE(make_cauchy_rebuild(code, chosen, rebuild));
  std::vector<uint16_t> symbols, back(32);
  for (int part : chosen) symbols.push_back(parts[static_cast<size_t>(part)]);
  cauchy_rebuild_row(rebuild, symbols.data(), back.data());
  EXPECT_EQ(back, data);
}

TEST(CauchyCode, FirstRowAndColumnAreOnesAndEntriesFollowTheFormula) {
  CauchyCode code = make_cauchy_code(3, 2);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(cauchy_coefficient(code, 0, k), 1);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(cauchy_coefficient(code, r, 0), 1);
  // The one entry left: c(1,1) c(0,0) / (c(1,0) c(0,1)), c(r,k) = 1 / ((3 + r) xor k), worked by hand.
  const FieldTables& t = field_tables();
  auto c = [&](int r, int k) { return field_divide(t, 1, static_cast<uint16_t>((3 + r) ^ k)); };
  uint16_t expected = field_divide(t, field_multiply(t, c(1, 1), c(0, 0)), field_multiply(t, c(1, 0), c(0, 1)));
  EXPECT_EQ(cauchy_coefficient(code, 1, 1), expected);
  // The rows the format's page gives for 3+2.
  EXPECT_EQ(code.matrix, (std::vector<uint16_t>{0x0001, 0x0001, 0x0001, 0x0001, 0x6002, 0xa004}));
}

TEST(CauchyCode, RefusesRepeatedOrUnknownParts) {
  CauchyCode code = make_cauchy_code(3, 2);
  CauchyRebuild rebuild;
  EXPECT_FALSE(make_cauchy_rebuild(code, {0, 0, 1}, rebuild));
  EXPECT_FALSE(make_cauchy_rebuild(code, {0, 1, 5}, rebuild));
  EXPECT_FALSE(make_cauchy_rebuild(code, {0, 1}, rebuild));
}
