// The erasure code of a message cut into parts: N data parts and R recovery parts over GF(2^16),
// symbol by symbol, from a Cauchy matrix scaled so that its first row and first column are ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The most parts of one message; every choice of N of them rebuilds it.
inline constexpr int kMostParts = 64;

// R rows of N coefficients: recovery part r (from 0) is the sum over k of matrix[r][k] times
// data part k. Every square sub-matrix of it is invertible.
struct CauchyCode {
  int data = 0;
  int recovery = 0;
  std::vector<uint16_t> matrix;  // row after row
};

CauchyCode make_cauchy_code(int data, int recovery);
inline uint16_t cauchy_coefficient(const CauchyCode& code, int row, int column) {
  return code.matrix[static_cast<size_t>(row * code.data + column)];
}

// The recovery symbols of one row of N data symbols.
void cauchy_recovery_row(const CauchyCode& code, const uint16_t* data, uint16_t* recovery);

// What turns the symbols of N chosen parts (numbered from 0: data parts 0 .. N-1, then the
// recovery parts) back into the N data symbols: N rows of N coefficients.
struct CauchyRebuild {
  std::vector<int> parts;        // the N parts it reads, as chosen
  std::vector<uint16_t> matrix;  // data symbol k = sum over i of matrix[k][i] times part i's symbol
};

// False when the parts are not N distinct parts of the code.
bool make_cauchy_rebuild(const CauchyCode& code, const std::vector<int>& parts, CauchyRebuild& rebuild);
void cauchy_rebuild_row(const CauchyRebuild& rebuild, const uint16_t* symbols, uint16_t* data);
