// Base characters followed by combining marks, composed into the single
// characters that have them (as the platform's composite check does before
// converting to a code page).
#pragma once
#include <string>
#include <string_view>

namespace codepage {

// `text` in Unicode composed form (NFC); unchanged when it cannot be composed.
std::u16string Compose(std::u16string_view text);

}  // namespace codepage
