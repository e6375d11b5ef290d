#include "engine/query.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/fold.h"
#include "engine/pool.h"

namespace engine {
namespace {

// Candidate places are where both the first and the last byte of the
// needle stand; only those are compared in full. At each place where the
// whole needle stands, on(place) tells where to go on from (end stops).
template <typename Mask, typename On>
inline const char* Candidates(const char* p, Mask mask, const char* next, std::string_view needle, On& on) {
  size_t n = needle.size();
  while (mask) {
    const char* hit = p + __builtin_ctzll(mask);
    mask &= mask - 1;
    if (n > 2 && (hit[1] != needle[1] || (n > 3 && std::memcmp(hit + 2, needle.data() + 2, n - 3) != 0))) continue;
    const char* resume = on(hit);
    if (resume >= next) return resume;
    if (resume > hit + 1) mask &= ~Mask(0) << (resume - p);
  }
  return next;
}

template <typename On>
inline void ScanTail(const char* p, const char* end, std::string_view needle, On& on) {
  size_t n = needle.size();
  while (p + n <= end) {
    if (*p == needle[0] && std::memcmp(p, needle.data(), n) == 0)
      p = std::max(on(p), p + 1);
    else
      ++p;
  }
}

template <typename On>
__attribute__((target("avx512f,avx512bw"))) void ScanAvx512(const char* p, const char* end, std::string_view needle, On& on) {
  size_t n = needle.size();
  const __m512i first = _mm512_set1_epi8(needle[0]);
  const __m512i last = _mm512_set1_epi8(needle[n - 1]);
  while (p + n - 1 + 64 <= end) {
    __m512i a = _mm512_loadu_si512(p);
    __m512i b = _mm512_loadu_si512(p + n - 1);
    uint64_t mask = _mm512_cmpeq_epi8_mask(a, first) & _mm512_cmpeq_epi8_mask(b, last);
    p = mask ? Candidates(p, mask, p + 64, needle, on) : p + 64;
  }
  ScanTail(p, end, needle, on);
}

template <typename On>
__attribute__((target("avx2"))) void ScanAvx2(const char* p, const char* end, std::string_view needle, On& on) {
  size_t n = needle.size();
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i last = _mm256_set1_epi8(needle[n - 1]);
  while (p + n - 1 + 32 <= end) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 1));
    uint32_t mask = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
    p = mask ? Candidates(p, mask, p + 32, needle, on) : p + 32;
  }
  ScanTail(p, end, needle, on);
}

template <typename On>
void ScanSse2(const char* p, const char* end, std::string_view needle, On& on) {
  size_t n = needle.size();
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[n - 1]);
  while (p + n - 1 + 16 <= end) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
    uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    p = mask ? Candidates(p, mask, p + 16, needle, on) : p + 16;
  }
  ScanTail(p, end, needle, on);
}

template <typename On>
void Scan(const char* p, const char* end, std::string_view needle, Simd simd, On on) {
  if (needle.empty() || static_cast<size_t>(end - p) < needle.size()) return;
  if (simd == Simd::kAvx512)
    ScanAvx512(p, end, needle, on);
  else if (simd == Simd::kAvx2)
    ScanAvx2(p, end, needle, on);
  else
    ScanSse2(p, end, needle, on);
}

const Simd kBest = __builtin_cpu_supports("avx512bw") ? Simd::kAvx512
                   : __builtin_cpu_supports("avx2")   ? Simd::kAvx2
                                                      : Simd::kSse2;

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

}  // namespace

Simd BestSimd() { return kBest; }

const char* FindBytes(const char* begin, const char* end, std::string_view needle, Simd simd) {
  if (needle.empty()) return begin;
  const char* found = end;
  Scan(begin, end, needle, simd, [&](const char* hit) {
    found = hit;
    return end;
  });
  return found;
}

bool ParseQuery(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  if (text.find('\0') != std::string_view::npos) return false;
  std::unordered_set<std::string> seen;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    std::string folded;
    FoldName(text.substr(i, j - i), folded);
    if (folded.size() > kLongestName) return false;
    if (!folded.empty() && seen.insert(folded).second) words.push_back(std::move(folded));
    i = j + 1;
  }
  // Longest first: without a better guess, the most selective one; a word
  // is dropped when a longer (or an equal, earlier) one holds it. The kept
  // words are looked through as one text, each after a zero byte.
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::string> kept;
  std::string joined;
  for (std::string& w : words) {
    if (joined.find(w) != std::string::npos) continue;
    if (kept.size() == kLongestName) return false;
    joined += '\0';
    joined += w;
    kept.push_back(std::move(w));
  }
  words = std::move(kept);
  return true;
}

namespace {

// Moves the word that is rarest in a few samples of the names to the front:
// the scan stops at every place of the first word.
void RarestFirst(const Index& index, std::vector<std::string>& words) {
  constexpr size_t kSamples = 8, kSampleBytes = 32 * 1024;
  constexpr size_t kSampledWords = 16;  // of the longest: a long query costs no more
  const char* base = index.folded.data();
  size_t size = index.folded.size();
  size_t best = 0, best_hits = SIZE_MAX;
  for (size_t w = 0; w < std::min(words.size(), kSampledWords); ++w) {
    size_t hits = 0;
    for (size_t s = 0; s < kSamples; ++s) {
      const char* p = base + size * s / kSamples;
      const char* end = std::min(base + size, p + kSampleBytes);
      while ((p = FindBytes(p, end, words[w])) != end) ++hits, ++p;
    }
    if (hits < best_hits) best = w, best_hits = hits;
  }
  std::swap(words[0], words[best]);
}

// The entry holding byte pos, from id (at or before it) on: eight starts
// are compared at a time, as hits are often a few entries apart.
__attribute__((always_inline)) inline uint32_t EntryAt(const uint32_t* offs, uint32_t id, uint32_t end, uint32_t pos) {
  const __m128i flip = _mm_set1_epi32(INT32_MIN);  // unsigned order through signed compares
  const __m128i at = _mm_xor_si128(_mm_set1_epi32(static_cast<int32_t>(pos)), flip);
  while (id + 8 < end) {
    const __m128i* next = reinterpret_cast<const __m128i*>(offs + id + 1);
    __m128i lo = _mm_cmpgt_epi32(_mm_xor_si128(_mm_loadu_si128(next), flip), at);
    __m128i hi = _mm_cmpgt_epi32(_mm_xor_si128(_mm_loadu_si128(next + 1), flip), at);
    uint32_t after = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(lo)) |
                                           _mm_movemask_ps(_mm_castsi128_ps(hi)) << 4);
    if (after) return id + __builtin_ctz(after);
    id += 8;
  }
  while (id + 1 < end && offs[id + 1] <= pos) ++id;
  return id;
}

// Whether no zero byte (the end of a folded name) lies in [start, pos):
// looked at 32 bytes at a time, back from pos.
__attribute__((always_inline)) inline bool InName(const char* base, uint32_t start, uint32_t pos) {
  const __m128i zero = _mm_setzero_si128();
  while (pos > start && pos >= 32) {
    const __m128i* before = reinterpret_cast<const __m128i*>(base + pos - 32);
    uint64_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(before), zero))) |
                     static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(before + 1), zero))) << 16;
    if (pos - start <= 32) return (zeros >> (32 - (pos - start))) == 0;
    if (zeros) return false;
    pos -= 32;
  }
  return !std::memchr(base + start, 0, pos - start);
}

}  // namespace

void Hits::Ids(std::vector<uint32_t>& out) const {
  out.clear();
  out.reserve(count);
  for (size_t w = 0; w < bits.size(); ++w)
    for (uint64_t m = bits[w]; m; m &= m - 1) out.push_back(static_cast<uint32_t>(w * 64 + __builtin_ctzll(m)));
}

namespace {

// Below this many bytes of names to look at, the caller looks alone:
// waking the workers would take longer than the looking.
constexpr size_t kAloneBytes = 2 << 20;
constexpr uint32_t kSampleBlocks = 256;  // blocks whose triples are looked at to guess how many hold a query's

// The bits the words' triples set in a block, as (word of the block, bits).
std::vector<std::pair<uint32_t, uint64_t>> GramMask(const std::vector<std::string>& words) {
  uint64_t mask[kGramWords] = {};
  for (const std::string& w : words) AddGrams(w, mask);
  std::vector<std::pair<uint32_t, uint64_t>> out;
  for (uint32_t k = 0; k < kGramWords; ++k)
    if (mask[k]) out.push_back({k, mask[k]});
  return out;
}

bool Holds(const Index& index, uint32_t block, const std::vector<std::pair<uint32_t, uint64_t>>& mask) {
  const uint64_t* words = index.grams.data() + size_t(block) * kGramWords;
  for (const auto& [k, bits] : mask)
    if ((words[k] & bits) != bits) return false;
  return true;
}

}  // namespace

void Search(const Index& index, const std::vector<std::string>& given, Hits& hits) {
  std::vector<std::string> words = given;
  if (words.size() > 1) RarestFirst(index, words);
  uint32_t count = index.Count();
  hits.count = 0;
  size_t lanes = (size_t(count) + 63) / 64;
  hits.bits.resize(lanes);
  const char* base = index.folded.data();
  const uint32_t* offs = index.fold_off.data();
  const uint8_t* flags = index.flags.data();
  uint64_t* bits = hits.bits.data();

  // Blocks that lack a triple of the words are passed over; when a sample
  // says few are left, the caller looks alone. When most blocks hold the
  // triples (short or common words), they are not looked at.
  std::vector<std::pair<uint32_t, uint64_t>> mask;
  if (!words.empty() && index.HasGrams()) mask = GramMask(words);
  uint32_t blocks = (count + kGramBlock - 1) / kGramBlock;
  bool alone = false;
  if (!mask.empty() && blocks > 0) {
    uint32_t samples = std::min(blocks, kSampleBlocks), held = 0;
    for (uint32_t k = 0; k < samples; ++k) held += Holds(index, uint32_t(uint64_t(blocks) * k / samples), mask);
    if (held * 2 > samples) mask.clear();
    alone = double(held) / samples * offs[count] < kAloneBytes;
  }

  auto look = [&](uint32_t a, uint32_t b) {
    if (words.empty()) {
      for (uint32_t id = a; id < b; ++id)
        if (index.Live(id)) bits[id / 64] |= uint64_t(1) << (id % 64);
      return;
    }
    uint32_t id = a, done = offs[a];
    auto others_match = [&](uint32_t id) {
      if (words.size() == 1) return true;
      std::string_view name = index.Folded(id);
      for (size_t w = 1; w < words.size(); ++w)
        if (!Contains(name, words[w])) return false;
      return true;
    };
    // The scan goes on from the next byte, so that where it reads next
    // never waits for the entry to be found; further places in an entry
    // already looked at are passed over. (Inlined: the scan is compiled
    // for AVX2 or AVX-512 and would otherwise call out at every place.)
    Scan(base + offs[a], base + offs[b], words[0], kBest, [&](const char* hit) __attribute__((always_inline)) {
      uint32_t pos = static_cast<uint32_t>(hit - base);
      if (pos < done) return hit + 1;
      id = EntryAt(offs, id, b, pos);
      done = offs[id + 1];
      // A hit past the folded name's end (its zero byte) lies in the shown
      // name's form: no match. The word holds no zero byte, so the hit is
      // in the name when none comes before it.
      if (!(flags[id] & (kDead | kRoot)) && InName(base, offs[id], pos) && others_match(id))
        bits[id / 64] |= uint64_t(1) << (id % 64);
      return hit + 1;
    });
  };

  // Each part owns whole blocks, and so whole words of the bitmap.
  size_t parts = alone ? 1 : std::max<size_t>(1, std::min<size_t>(PoolSize() * 4, count / 8192));
  std::vector<uint32_t> counts(parts);
  auto part = [&](size_t p) {
    uint32_t a = uint32_t(uint64_t(blocks) * p / parts) * kGramBlock;
    uint32_t b = std::min<uint32_t>(count, uint32_t(uint64_t(blocks) * (p + 1) / parts) * kGramBlock);
    size_t wa = a / 64, wb = (size_t(b) + 63) / 64;
    std::fill(bits + wa, bits + wb, 0);
    if (mask.empty()) {
      look(a, b);
    } else {
      for (uint32_t from = a; from < b;) {
        uint32_t to = std::min(b, from + kGramBlock);
        if (!Holds(index, from / kGramBlock, mask)) {
          from = to;
          continue;
        }
        while (to < b && Holds(index, to / kGramBlock, mask)) to = std::min(b, to + kGramBlock);
        look(from, to);
        from = to;
      }
    }
    uint32_t n = 0;
    for (size_t w = wa; w < wb; ++w) n += static_cast<uint32_t>(__builtin_popcountll(bits[w]));
    counts[p] = n;
  };
  if (parts == 1)
    part(0);
  else
    ParallelFor(parts, part);
  for (uint32_t n : counts) hits.count += n;
}

}  // namespace engine
