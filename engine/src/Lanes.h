#pragma once

// Values side by side in GCC's vector types, moved to and from plain arrays.
// Each lane goes through exactly the operations the one-value code does, so a
// lane's result is that code's to the bit; the loads and stores go through
// memcpy, which makes no demand on alignment or on the array's type.

#include <cstddef>
#include <cstring>

namespace sketchloom::lanes {

// The loads and stores are always inlined, so no wide value crosses a call and
// the note about the calling convention of wide vectors without AVX is moot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
constexpr std::ptrdiff_t countOf = std::ptrdiff_t(sizeof(V) / sizeof(V{}[0]));

template <class V, class T>
[[gnu::always_inline]] inline V load(const T* p) {
  static_assert(sizeof(V{}[0]) == sizeof(T));
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V, class T>
[[gnu::always_inline]] inline void store(T* p, V v) {
  static_assert(sizeof(V{}[0]) == sizeof(T));
  std::memcpy(p, &v, sizeof v);
}

#pragma GCC diagnostic pop

}  // namespace sketchloom::lanes
