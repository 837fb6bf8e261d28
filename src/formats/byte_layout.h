#pragma once
// The byte layouts of other systems' files, declared once as structs of typed fields. A field
// holds its value's bytes in the file's order, so a layout struct is exactly its bytes: it is
// written or read whole, and its size is checked against the format's at compile time.
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace formats {

template <std::integral T, std::endian Order>
class Field {
 public:
  constexpr Field() = default;
  // Any integer is taken modulo the field's width, as a file of that width can only hold it.
  template <std::integral V>
  constexpr Field(V v) {  // a field is set like its value
    set(v);
  }
  template <std::integral V>
  constexpr Field& operator=(V v) {
    set(v);
    return *this;
  }
  constexpr T get() const {
    std::make_unsigned_t<T> u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      u = static_cast<std::make_unsigned_t<T>>(
          u | static_cast<std::make_unsigned_t<T>>(bytes_[position(i)]) << (8 * i));
    }
    return static_cast<T>(u);
  }
  constexpr operator T() const { return get(); }

 private:
  // Where the byte of weight 256^i lies.
  static constexpr std::size_t position(std::size_t i) {
    return Order == std::endian::big ? sizeof(T) - 1 - i : i;
  }
  template <std::integral V>
  constexpr void set(V v) {
    const auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bytes_[position(i)] = static_cast<std::uint8_t>(u >> (8 * i));
    }
  }
  std::array<std::uint8_t, sizeof(T)> bytes_{};
};

using U8 = Field<std::uint8_t, std::endian::big>;
using I8 = Field<std::int8_t, std::endian::big>;
using BeU16 = Field<std::uint16_t, std::endian::big>;
using BeI16 = Field<std::int16_t, std::endian::big>;
using BeU32 = Field<std::uint32_t, std::endian::big>;
using LeU16 = Field<std::uint16_t, std::endian::little>;
using LeU32 = Field<std::uint32_t, std::endian::little>;
// Bytes the layout fixes or leaves unused (magic numbers, tags, reserved space).
template <std::size_t N>
using Bytes = std::array<std::uint8_t, N>;

template <std::size_t N>
constexpr Bytes<N - 1> tag(const char (&text)[N]) {
  Bytes<N - 1> out{};
  for (std::size_t i = 0; i + 1 < N; ++i) out[i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

// A struct of fields and byte arrays only: no padding, no alignment, nothing but its bytes.
template <class L>
concept ByteLayout = std::is_trivially_copyable_v<L> && alignof(L) == 1 &&
                     std::has_unique_object_representations_v<L>;

template <ByteLayout L>
void appendLayout(std::string& out, const L& layout) {
  out.append(reinterpret_cast<const char*>(&layout), sizeof(L));
}

// The layout at `at`; the caller has checked that `bytes` holds sizeof(L) bytes from there.
template <ByteLayout L>
L layoutAt(std::string_view bytes, std::size_t at) {
  L layout;
  std::memcpy(&layout, bytes.data() + at, sizeof(L));
  return layout;
}

// Whether `bytes` holds a whole L from `at`.
template <ByteLayout L>
bool holdsLayout(std::string_view bytes, std::size_t at) {
  return at <= bytes.size() && bytes.size() - at >= sizeof(L);
}

}  // namespace formats
