/*
 * Builds an identifier from two 64-bit random words, fixes the version and variant bits, then
 * writes it as hexadecimal.
 */
#include "QDUtilities.h"

#include <array>
#include <random>

std::string QDUtilities::uuid()
{
    // One generator per thread, seeded once, so calls need no lock.
    thread_local std::mt19937_64 generator { std::random_device {}() };
    std::array<std::uint8_t, 16> bytes;
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = generator();
        for (size_t k = 0; k < 8; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // The high half becomes 4, so 0xAB turns into 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}
