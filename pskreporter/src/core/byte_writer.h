// Appends big-endian numbers and length-prefixed UTF-8 texts to a byte buffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace spotwright::psk {

using Bytes = std::vector<std::uint8_t>;

void PutU8(Bytes& out, std::uint8_t value);
void PutU16(Bytes& out, std::uint16_t value);
void PutU32(Bytes& out, std::uint32_t value);
// The low five bytes of `value` (40 bits).
void PutU40(Bytes& out, std::uint64_t value);
// Overwrites two bytes at `offset` (a length known only after the body is written).
void PatchU16(Bytes& out, std::size_t offset, std::uint16_t value);
// A variable-length IPFIX value: one length byte, then at most 254 bytes of the UTF-8 text, cut at a
// character boundary.
void PutText(Bytes& out, std::string_view utf8);

}  // namespace spotwright::psk
