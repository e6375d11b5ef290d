#include "services/regex_matcher.h"

#include "services/text_search.h"

namespace services {

bool RegexMatcher::Match(const rt::Text& pattern, const rt::Text& subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteMarker) {
  regExp_.reset();
  matches_.reset();
  regExp_ = std::make_shared<regexp::RegExp>();
  regExp_->ignoreCase = !caseSensitive;
  regExp_->multiline = multiline;
  regExp_->global = global;
  regExp_->pattern = quoteMarker ? ReplaceAll(pattern, "#引号", "\"") : pattern;
  subject_ = subject;
  auto found = regExp_->Execute(subject_);
  if (!found) return false;
  matches_ = std::make_shared<const std::vector<regexp::Match>>(std::move(*found));
  return true;
}

rt::Text RegexMatcher::Replace(const rt::Text& replacement) const {
  if (!regExp_) return {};
  return regExp_->Replace(subject_, replacement).value_or(rt::Text());
}

const std::vector<regexp::Match>& RegexMatcher::Matches() const {
  static const std::vector<regexp::Match> kNone;
  return matches_ ? *matches_ : kNone;
}

}  // namespace services
