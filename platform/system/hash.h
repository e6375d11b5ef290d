// Message digests by the platform's hash algorithm identifiers.
#pragma once
#include <cstdint>
#include <span>

#include "platform/runtime/types.h"

namespace sys {

// Algorithm identifiers as the platform's hash calls number them.
inline constexpr unsigned kHashMd5 = 0x8003;
inline constexpr unsigned kHashSha1 = 0x8004;
inline constexpr unsigned kHashSha256 = 0x800C;
inline constexpr unsigned kHashSha384 = 0x800D;
inline constexpr unsigned kHashSha512 = 0x800E;

// The digest of `data`; empty for an unknown algorithm or when hashing fails.
rt::Bytes HashData(unsigned algorithm, std::span<const std::uint8_t> data);

}  // namespace sys
