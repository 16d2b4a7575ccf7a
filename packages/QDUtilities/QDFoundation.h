// The value vocabulary the maker's packages share: bytes and points in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

using Data = std::vector<std::uint8_t>;
using Date = std::chrono::system_clock::time_point;
