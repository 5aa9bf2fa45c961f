// The matrix is c(r, k) = 1 / (x_r + y_k) with y_k = k and x_r = N + r, all distinct, scaled by
// rows and columns so that the first recovery part is the sum of the data parts and, with one data
// part, every recovery part is a copy of it. Scaling keeps every square sub-matrix invertible.
#include "common/cauchy_code.h"

#include <utility>

#include "common/galois_field.h"

namespace {

uint16_t cauchy_entry(const FieldTables& t, int data, int row, int column) {
  uint16_t x = static_cast<uint16_t>(data + row);
  uint16_t y = static_cast<uint16_t>(column);
  return field_divide(t, 1, static_cast<uint16_t>(x ^ y));
}

// Gauss-Jordan elimination of the N x N matrix a into the identity, doing the same to inverse.
bool invert(const FieldTables& t, std::vector<uint16_t> a, int n, std::vector<uint16_t>& inverse) {
  inverse.assign(static_cast<size_t>(n * n), 0);
  for (int i = 0; i < n; ++i) inverse[static_cast<size_t>(i * n + i)] = 1;
  auto at = [n](std::vector<uint16_t>& m, int row, int column) -> uint16_t& { return m[static_cast<size_t>(row * n + column)]; };
  for (int column = 0; column < n; ++column) {
    int pivot = column;
    while (pivot < n && at(a, pivot, column) == 0) ++pivot;
    if (pivot == n) return false;
    for (int j = 0; j < n; ++j) {
      std::swap(at(a, pivot, j), at(a, column, j));
      std::swap(at(inverse, pivot, j), at(inverse, column, j));
    }
    uint16_t scale = field_divide(t, 1, at(a, column, column));
    for (int j = 0; j < n; ++j) {
      at(a, column, j) = field_multiply(t, at(a, column, j), scale);
      at(inverse, column, j) = field_multiply(t, at(inverse, column, j), scale);
    }
    for (int row = 0; row < n; ++row) {
      uint16_t factor = at(a, row, column);
      if (row == column || factor == 0) continue;
      for (int j = 0; j < n; ++j) {
        at(a, row, j) ^= field_multiply(t, factor, at(a, column, j));
        at(inverse, row, j) ^= field_multiply(t, factor, at(inverse, column, j));
      }
    }
  }
  return true;
}

}  // namespace

CauchyCode make_cauchy_code(int data, int recovery) {
  const FieldTables& t = field_tables();
  CauchyCode code;
  code.data = data;
  code.recovery = recovery;
  code.matrix.resize(static_cast<size_t>(data * recovery));
  if (recovery == 0) return code;
  const uint16_t corner = cauchy_entry(t, data, 0, 0);
  for (int r = 0; r < recovery; ++r) {
    for (int k = 0; k < data; ++k) {
      // c(r, k) c(0, 0) / (c(r, 0) c(0, k)): ones along the first row and the first column.
      uint16_t scaled = field_multiply(t, cauchy_entry(t, data, r, k), corner);
      scaled = field_divide(t, scaled, field_multiply(t, cauchy_entry(t, data, r, 0), cauchy_entry(t, data, 0, k)));
      code.matrix[static_cast<size_t>(r * data + k)] = scaled;
    }
  }
  return code;
}

void cauchy_recovery_row(const CauchyCode& code, const uint16_t* data, uint16_t* recovery) {
  const FieldTables& t = field_tables();
  for (int r = 0; r < code.recovery; ++r) {
    uint16_t sum = 0;
    for (int k = 0; k < code.data; ++k) sum ^= field_multiply(t, cauchy_coefficient(code, r, k), data[k]);
    recovery[r] = sum;
  }
}

bool make_cauchy_rebuild(const CauchyCode& code, const std::vector<int>& parts, CauchyRebuild& rebuild) {
  const int n = code.data;
  if (static_cast<int>(parts.size()) != n) return false;
  // The rows of the whole generator, identity above the recovery rows, that the chosen parts hold.
  std::vector<uint16_t> rows(static_cast<size_t>(n * n), 0);
  for (int i = 0; i < n; ++i) {
    int part = parts[static_cast<size_t>(i)];
    if (part < 0 || part >= n + code.recovery) return false;
    for (int k = 0; k < n; ++k)
      rows[static_cast<size_t>(i * n + k)] = part < n ? (part == k ? 1 : 0) : cauchy_coefficient(code, part - n, k);
  }
  rebuild.parts = parts;
  return invert(field_tables(), std::move(rows), n, rebuild.matrix);
}

void cauchy_rebuild_row(const CauchyRebuild& rebuild, const uint16_t* symbols, uint16_t* data) {
  const FieldTables& t = field_tables();
  const size_t n = rebuild.parts.size();
  for (size_t k = 0; k < n; ++k) {
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum ^= field_multiply(t, rebuild.matrix[k * n + i], symbols[i]);
    data[k] = sum;
  }
}
