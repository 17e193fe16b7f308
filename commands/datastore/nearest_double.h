// The double nearest to a decimal number, ties to even, as a correctly
// rounding strtod gives it, computed in integers only: the C runtime's
// strtod works on the x87 unit, whose precision a Direct3D 9 device may have
// cut to 24 bits, and its result would then change with it.
#pragma once

#include <cstdint>
#include <string_view>

// sign, whole digits, point, fraction digits, then "e" and the exponent.
struct DecimalText {
  bool negative = false;
  std::string_view whole;     // digits only, may be empty
  std::string_view fraction;  // digits only, may be empty
  int64_t exponent = 0;       // any value; beyond the double range it only decides 0 or infinity
};

// Infinity past the largest double, zero (with the sign) below half the
// smallest; the digits may be any number of zeros.
double NearestDouble(const DecimalText& number);
