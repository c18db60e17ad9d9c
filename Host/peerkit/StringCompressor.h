#pragma once
// Texts on the wire: a fixed prefix code over bytes (one code table, built once from fixed byte
// weights that favour lower-case text). Form: u16 character count, u32 code bit count, the codes.
#include <cstddef>
#include <string>

class BitStream;

const size_t kStringCompressorMaxCharacters = 4096;

// Writes at most maxCharacters bytes of text (longer texts are cut).
void EncodeString(const std::string& text, size_t maxCharacters, BitStream& stream);
// False when the count exceeds maxCharacters, the bits announced are not in the stream or the
// codes do not decode to exactly the count; then text is empty and the announced bits are skipped
// as far as the stream holds them.
bool DecodeString(std::string& text, size_t maxCharacters, BitStream& stream);
