#include "compose.h"

#include <unicode/unorm2.h>

namespace codepage {

std::u16string Compose(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status) || text.empty()) return std::u16string(text);
  auto length = static_cast<int32_t>(text.size());
  if (unorm2_isNormalized(nfc, text.data(), length, &status) && U_SUCCESS(status)) return std::u16string(text);
  status = U_ZERO_ERROR;
  std::u16string out(text.size(), u'\0');  // seldom longer than its input
  int32_t n = unorm2_normalize(nfc, text.data(), length, out.data(), length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(n);
    n = unorm2_normalize(nfc, text.data(), length, out.data(), n, &status);
  }
  if (U_FAILURE(status)) return std::u16string(text);
  out.resize(n);
  return out;
}

}  // namespace codepage
