#pragma once
// A client's answer to a peer's challenge, written as the datagram handshake has it, for sockets
// that speak the handshake themselves.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace net_test
{
// Magic and kind (5), the nonce (16), the guid (8) and the MAC (32).
const size_t kChallengeAnswerSize = 5 + 16 + 8 + 32;

// The answer to the challenge's nonce from guid: its MAC is HMAC-SHA256 of the nonce and the guid
// (big-endian) under the key, the empty key when there is no password.
inline void WriteChallengeAnswer(uint8_t* answer, const uint8_t* nonce, uint64_t guid,
                                 const std::vector<uint8_t>& key)
{
    std::memcpy(answer, "VPKP", 4);
    answer[4] = 5;
    std::memcpy(answer + 5, nonce, 16);
    uint8_t message[24];
    std::memcpy(message, nonce, 16);
    for (int i = 0; i < 8; ++i)
        answer[21 + i] = message[16 + i] = static_cast<uint8_t>(guid >> (56 - 8 * i));
    static const uint8_t kNoKey = 0;
    unsigned int length = 32;
    HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), message,
         sizeof message, answer + 29, &length);
}
} // namespace net_test
