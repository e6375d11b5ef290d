#include "engine/query.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "engine/fold.h"
#include "engine/pool.h"

namespace engine {
namespace {

// The first of the positions in `mask` (bits from p) where the whole needle
// stands; nullptr when none.
inline const char* FirstCandidate(const char* p, uint32_t mask, std::string_view needle) {
  size_t n = needle.size();
  for (; mask; mask &= mask - 1) {
    int bit = __builtin_ctz(mask);
    if (n <= 2 || std::memcmp(p + bit + 1, needle.data() + 1, n - 2) == 0) return p + bit;
  }
  return nullptr;
}

// The plain scan over what is left after the vector steps.
inline const char* FindTail(const char* p, const char* end, std::string_view needle) {
  size_t n = needle.size();
  for (; p + n <= end; ++p)
    if (*p == needle[0] && std::memcmp(p, needle.data(), n) == 0) return p;
  return end;
}

// Candidate positions are where both the first and the last byte of the
// needle match; only those are compared in full.
__attribute__((target("avx2"))) const char* FindAvx2(const char* p, const char* end, std::string_view needle) {
  size_t n = needle.size();
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i last = _mm256_set1_epi8(needle[n - 1]);
  for (; p + n - 1 + 32 <= end; p += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 1));
    uint32_t mask = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
    if (const char* hit = FirstCandidate(p, mask, needle)) return hit;
  }
  return FindTail(p, end, needle);
}

const char* FindSse2(const char* p, const char* end, std::string_view needle) {
  size_t n = needle.size();
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[n - 1]);
  for (; p + n - 1 + 16 <= end; p += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
    uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    if (const char* hit = FirstCandidate(p, mask, needle)) return hit;
  }
  return FindTail(p, end, needle);
}

const bool kAvx2 = __builtin_cpu_supports("avx2");

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

}  // namespace

const char* FindBytes(const char* begin, const char* end, std::string_view needle) {
  if (needle.empty()) return begin;
  if (static_cast<size_t>(end - begin) < needle.size()) return end;
  return kAvx2 ? FindAvx2(begin, end, needle) : FindSse2(begin, end, needle);
}

bool ParseQuery(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  if (text.size() > kMaxQueryBytes || text.find('\0') != std::string_view::npos) return false;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    std::string folded;
    FoldName(text.substr(i, j - i), folded);
    if (!folded.empty()) words.push_back(std::move(folded));
    i = j + 1;
  }
  // Longest first: without a better guess, the most selective one; a word
  // is dropped when a longer (or an equal, earlier) one holds it.
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::string> kept;
  for (std::string& w : words) {
    bool held = false;
    for (const std::string& k : kept) held = held || k.find(w) != std::string::npos;
    if (held) continue;
    if (kept.size() == kMaxWords) return false;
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
  const char* base = index.folded.data();
  size_t size = index.folded.size();
  size_t best = 0, best_hits = SIZE_MAX;
  for (size_t w = 0; w < words.size(); ++w) {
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

}  // namespace

std::vector<uint32_t> Search(const Index& index, const std::vector<std::string>& given) {
  std::vector<std::string> words = given;
  if (words.size() > 1) RarestFirst(index, words);
  uint32_t count = index.Count();
  size_t parts = std::max<size_t>(1, std::min<size_t>(PoolSize() * 4, count / 8192));
  std::vector<std::vector<uint32_t>> found(parts);
  ParallelFor(parts, [&](size_t part) {
    uint32_t a = static_cast<uint32_t>(uint64_t(count) * part / parts);
    uint32_t b = static_cast<uint32_t>(uint64_t(count) * (part + 1) / parts);
    std::vector<uint32_t>& out = found[part];
    auto rest_match = [&](uint32_t id) {
      if (!index.Live(id)) return false;
      std::string_view name = index.Folded(id);
      for (size_t w = 1; w < words.size(); ++w)
        if (!Contains(name, words[w])) return false;
      return true;
    };
    if (words.empty()) {
      for (uint32_t id = a; id < b; ++id)
        if (index.Live(id)) out.push_back(id);
      return;
    }
    const char* base = index.folded.data();
    const char* end = base + index.fold_off[b];
    const uint32_t* offs = index.fold_off.data();
    uint32_t id = a;
    for (const char* p = base + offs[a]; p < end;) {
      const char* hit = FindBytes(p, end, words[0]);
      if (hit == end) break;
      uint32_t pos = static_cast<uint32_t>(hit - base);
      // The entry holding the hit: the last one starting at or before it,
      // searched from the last hit outwards (hits are often close).
      uint32_t step = 1, lo = id;
      while (lo + step < b && offs[lo + step] <= pos) lo += step, step *= 2;
      uint32_t hi = std::min(b, lo + step);
      id = static_cast<uint32_t>(std::upper_bound(offs + lo, offs + hi, pos) - offs) - 1;
      // A hit past the folded name lies in the shown name's form: no match.
      bool in_name = !(index.flags[id] & kRawName) || pos + words[0].size() <= offs[id] + index.Folded(id).size();
      if (in_name && rest_match(id)) out.push_back(id);
      p = base + offs[id + 1];
    }
  });
  size_t total = 0;
  for (auto& f : found) total += f.size();
  std::vector<uint32_t> ids;
  ids.reserve(total);
  for (auto& f : found) ids.insert(ids.end(), f.begin(), f.end());
  return ids;
}

}  // namespace engine
