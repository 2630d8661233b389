#pragma once

// PNG files written byte by byte, for inputs no image library would write:
// a header that promises more pixels than any memory holds.

#include <cstdint>

#include <QByteArray>

namespace sketchloom::testing {

inline std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= std::uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

inline void appendBigEndian(QByteArray& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char((value >> shift) & 255));
}

inline void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
  appendBigEndian(out, std::uint32_t(data.size()));
  const QByteArray typed = QByteArray(type, 4) + data;
  out.append(typed);
  appendBigEndian(out, crc32(typed));
}

// A valid header for width × height 8-bit RGBA pixels, followed by pixel
// data that holds nothing: readers learn the size, then fail on the rows.
inline QByteArray pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header.append("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  appendChunk(out, "IEND", {});
  return out;
}

}  // namespace sketchloom::testing
