// Sine and cosine of a reduced angle |y| <= pi / 4 given as y + yLow. T is a
// double or a vector of them (each lane computed as the double alone).
#pragma once

namespace orvek_math {

// Taylor terms through y^17 and y^18: for |y| <= pi / 4 what is left is below
// 1e-19 of the result.
template <typename T>
inline T SineNearZero(T y, T yLow) {
  const T z = y * y, z2 = z * z, z4 = z2 * z2, v = z * y;
  const T r = (1.0 / 120 - z * (1.0 / 5040)) + z2 * (1.0 / 362880 - z * (1.0 / 39916800)) +
                   z4 * ((1.0 / 6227020800 - z * (1.0 / 1307674368000)) + z2 * (1.0 / 355687428096000));
  // y + y^3 (-1/6 + z r), the low part of y entering through its derivative.
  return y - ((z * (0.5 * yLow - v * r) - yLow) + v * (1.0 / 6));
}

template <typename T>
inline T CosineNearZero(T y, T yLow) {
  const T z = y * y, z2 = z * z, z4 = z2 * z2;
  const T r =
      z * (((1.0 / 24 - z * (1.0 / 720)) + z2 * (1.0 / 40320 - z * (1.0 / 3628800))) +
           z4 * ((1.0 / 479001600 - z * (1.0 / 87178291200)) + z2 * (1.0 / 20922789888000 - z * (1.0 / 6402373705728000))));
  // 1 - z / 2 rounds; what it lost is added back with the small terms.
  const T half = 0.5 * z, w = 1.0 - half;
  return w + (((1.0 - w) - half) + (z * r - y * yLow));
}

}  // namespace orvek_math
