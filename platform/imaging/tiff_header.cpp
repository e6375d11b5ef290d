// The pages of a TIFF file, from its chain of image directories: every page
// is read by the drawing library, the first by ours.
#include <algorithm>

#include "raster.h"

namespace img {
namespace {

constexpr int kWidth = 256, kLength = 257, kBitsPerSample = 258, kCompression = 259, kSamplesPerPixel = 277;
constexpr int kTileWidth = 322;
constexpr int kShort = 3, kLong = 4, kLong8 = 16;

// Bytes of picture one byte of data can give, for codings where that is
// bounded: none, LZW, PackBits and the two deflate codes.
long long MostBytesPerByte(std::uint32_t compression) {
  switch (compression) {
    case 1: return 1;
    case 5: return 4096;
    case 32773: return 64;
    case 8:
    case 32946: return 1032;
    default: return 0;
  }
}

struct Reader {
  ByteSpan d;
  bool big = false;   // byte order
  bool wide = false;  // BigTIFF: 64-bit offsets and counts

  std::uint64_t U16(std::size_t at) const { return big ? Be16(d, at) : Le16(d, at); }
  std::uint64_t U32(std::size_t at) const { return big ? Be32(d, at) : Le32(d, at); }
  std::uint64_t U64(std::size_t at) const {
    const std::uint64_t a = U32(at), b = U32(at + 4);
    return big ? a << 32 | b : b << 32 | a;
  }
  std::uint64_t Offset(std::size_t at) const { return wide ? U64(at) : U32(at); }

  // A tag's first value: inline, or where the entry points when it holds more.
  std::uint64_t First(std::size_t entry) const {
    const int type = static_cast<int>(U16(entry + 2));
    const std::uint64_t count = wide ? U64(entry + 4) : U32(entry + 4);
    const std::size_t field = entry + (wide ? 12 : 8);
    const std::size_t size = type == kShort ? 2 : type == kLong ? 4 : type == kLong8 ? 8 : 0;
    if (!size) return 0;
    std::size_t at = field;
    if (count * size > (wide ? 8u : 4u)) {
      const std::uint64_t pointed = Offset(field);
      if (pointed > d.size() || !Holds(d, static_cast<std::size_t>(pointed), size)) return 0;
      at = static_cast<std::size_t>(pointed);
    }
    return size == 2 ? U16(at) : size == 4 ? U32(at) : U64(at);
  }
};

enum class Page { kClaimed, kUnreadable, kRefused };

Page ClaimPage(const Reader& r, std::size_t directory, std::uint64_t& next, Claim& claim, bool& tiled) {
  const std::size_t countSize = r.wide ? 8 : 2, entrySize = r.wide ? 20 : 12;
  if (!Holds(r.d, directory, countSize)) return Page::kUnreadable;
  const std::uint64_t entries = r.wide ? r.U64(directory) : r.U16(directory);
  const std::size_t first = directory + countSize;
  if (entries > (r.d.size() - first) / entrySize || !Holds(r.d, first, entries * entrySize + (r.wide ? 8 : 4)))
    return Page::kUnreadable;
  std::uint64_t width = 0, length = 0, bits = 1, samples = 1, compression = 1;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = first + i * entrySize;
    switch (r.U16(entry)) {
      case kWidth: width = r.First(entry); break;
      case kLength: length = r.First(entry); break;
      case kBitsPerSample: bits = r.First(entry); break;
      case kSamplesPerPixel: samples = r.First(entry); break;
      case kCompression: compression = r.First(entry); break;
      case kTileWidth: tiled = true; break;
    }
  }
  next = r.Offset(first + entries * entrySize);
  if (width > static_cast<std::uint64_t>(kMaxSide) || length > static_cast<std::uint64_t>(kMaxSide) ||
      !claim.AddFrame(static_cast<long long>(width), static_cast<long long>(length)))
    return Page::kRefused;
  const long long ratio = MostBytesPerByte(static_cast<std::uint32_t>(compression));
  bits = std::min<std::uint64_t>(bits, 64), samples = std::min<std::uint64_t>(samples, 64);
  if (ratio) claim.NeedBytes(static_cast<long long>((width * samples * bits + 7) / 8 * length) / ratio);
  return Page::kClaimed;
}

// The pages' claims, and whether any page is stored in tiles.
bool ReadPages(ByteSpan d, Claim& claim, bool& tiled) {
  if (d.size() < 8 || (d[0] != d[1]) || (d[0] != 'I' && d[0] != 'M')) return false;
  Reader r{d, d[0] == 'M'};
  const std::uint64_t version = r.U16(2);
  if (version == 43) {
    if (d.size() < 16 || r.U16(4) != 8) return false;
    r.wide = true;
  } else if (version != 42) {
    return false;
  }
  // The chain ends at offset 0, at a directory that cannot be read, or where
  // it loops back, as the library's reader stops there.
  std::vector<std::uint64_t> seen;
  std::uint64_t directory = r.Offset(r.wide ? 8 : 4);
  while (directory != 0 && directory < d.size() && std::find(seen.begin(), seen.end(), directory) == seen.end()) {
    seen.push_back(directory);
    std::uint64_t next = 0;
    const Page page = ClaimPage(r, static_cast<std::size_t>(directory), next, claim, tiled);
    if (page == Page::kRefused) return false;
    if (page == Page::kUnreadable) break;
    directory = next;
  }
  return true;
}

}  // namespace

bool ClaimTiff(ByteSpan d, Claim& claim) {
  bool tiled = false;
  return ReadPages(d, claim, tiled);
}

bool HasTiledPages(std::span<const std::uint8_t> data) {
  Claim claim;
  bool tiled = false;
  ReadPages(data, claim, tiled);
  return tiled;
}

}  // namespace img
