#include "engine/fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <array>
#include <atomic>
#include <memory>

#include "engine/utf.h"

namespace engine {
namespace {

FoldOptions g_options;

// The folded UTF-8 bytes of one code point.
std::string FoldCodePoint(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(g_options.match_case ? cp : (cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString parts;
  if (g_options.match_diacritics || U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(cp), parts)) {
    parts = icu::UnicodeString(static_cast<UChar32>(cp));
  }
  icu::UnicodeString kept;
  for (int32_t i = 0; i < parts.length(); i = parts.moveIndex32(i, 1)) {
    UChar32 c = parts.char32At(i);
    if (!g_options.match_diacritics && (U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK))) continue;
    if (c != 0) kept.append(c);
  }
  if (!g_options.match_case) kept.foldCase(U_FOLD_CASE_DEFAULT);  // full folding: "ß" is "ss"
  kept.toUTF8String(out);
  return out;
}

struct Folded {
  uint8_t len;
  char bytes[15];
};

// BMP code points folded once, a page of 256 at a time when first met (a
// disk's names use few pages); the rest is folded on the fly. A page is
// made without a lock: of two threads that make the same one, one keeps it.
using Page = std::array<Folded, 256>;
std::array<std::atomic<const Page*>, 256> g_pages;

const Folded& FoldedBmp(char32_t cp) {
  std::atomic<const Page*>& slot = g_pages[cp >> 8];
  const Page* page = slot.load(std::memory_order_acquire);
  if (!page) {
    auto made = std::make_unique<Page>();
    for (char32_t low = 0; low < 256; ++low) {
      char32_t c = (cp & ~char32_t(0xFF)) | low;
      Folded& f = (*made)[low];
      std::string s = (c >= 0xD800 && c <= 0xDFFF) ? std::string() : FoldCodePoint(c);
      f.len = static_cast<uint8_t>(std::min<size_t>(s.size(), sizeof f.bytes));
      s.copy(f.bytes, f.len);
    }
    if (slot.compare_exchange_strong(page, made.get(), std::memory_order_acq_rel))
      page = made.release();  // kept for the life of the process
  }
  return (*page)[cp & 0xFF];
}

}  // namespace

void SetFoldOptions(FoldOptions options) { g_options = options; }

void FoldName(std::string_view name, std::string& out) {
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      out += static_cast<char>(!g_options.match_case && c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    char32_t cp;
    int len = DecodeUtf8(name, i, cp);
    if (len == 0) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    i += len;
    if (cp < 0x10000) {
      const Folded& f = FoldedBmp(cp);
      out.append(f.bytes, f.len);
    } else {
      out += FoldCodePoint(cp);
    }
  }
}

}  // namespace engine
