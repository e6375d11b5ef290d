#include "replace_at_once.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/codepage/codepage.h"

namespace chat {

namespace {

unsigned char Fold(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

// Each distinct find text, folded and reversed, with the first pair that has it.
std::vector<std::pair<rt::Text, int>> ReversedKeys(const std::vector<TextPair>& pairs) {
  std::vector<std::pair<rt::Text, int>> keys;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].find.empty()) continue;
    rt::Text key(pairs[i].find.rbegin(), pairs[i].find.rend());
    for (char& c : key) c = static_cast<char>(Fold(c));
    keys.emplace_back(std::move(key), static_cast<int>(i));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             keys.end());
  return keys;
}

// A matching automaton over the reversed find texts: run from the end of a
// stretch of text towards its start, it tells at each position which find
// text is the longest that begins there.
class ReverseMatcher {
 public:
  explicit ReverseMatcher(const std::vector<TextPair>& pairs) {
    std::vector<std::pair<rt::Text, int>> keys = ReversedKeys(pairs);
    // The trie in depth-first order: sorted keys share their common prefixes.
    std::vector<int> parent{-1}, term{-1};
    std::vector<unsigned char> label{0};
    std::vector<int> path{0};
    const rt::Text* previous = nullptr;
    for (const auto& [key, pair] : keys) {
      std::size_t common = 0;
      if (previous)
        while (common < key.size() && common < previous->size() && key[common] == (*previous)[common]) ++common;
      path.resize(common + 1);
      for (std::size_t d = common; d < key.size(); ++d) {
        parent.push_back(path.back());
        label.push_back(static_cast<unsigned char>(key[d]));
        term.push_back(-1);
        path.push_back(static_cast<int>(parent.size()) - 1);
      }
      term[path.back()] = pair;
      maxLength_ = std::max(maxLength_, key.size());
      previous = &key;
    }
    const std::size_t nodes = parent.size();
    // Children of each node, in label order (the order they were made in).
    childStart_.assign(nodes + 1, 0);
    for (std::size_t v = 1; v < nodes; ++v) ++childStart_[parent[v] + 1];
    for (std::size_t v = 0; v < nodes; ++v) childStart_[v + 1] += childStart_[v];
    childNode_.resize(nodes ? nodes - 1 : 0);
    childLabel_.resize(childNode_.size());
    {
      std::vector<int> filled(childStart_.begin(), childStart_.end() - 1);
      for (std::size_t v = 1; v < nodes; ++v) {
        int at = filled[parent[v]]++;
        childNode_[at] = static_cast<int>(v);
        childLabel_[at] = label[v];
      }
    }
    parent = {};
    label = {};
    rootChild_.fill(-1);
    for (int k = childStart_[0]; k < childStart_[1]; ++k) rootChild_[childLabel_[k]] = childNode_[k];
    // Fallback links breadth first; each node's longest find text is its own
    // or that of its fallback.
    fail_.assign(nodes, 0);
    longest_.assign(nodes, -1);
    std::vector<int> queue{0};
    queue.reserve(nodes);
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const int u = queue[q];
      for (int k = childStart_[u]; k < childStart_[u + 1]; ++k) {
        const int v = childNode_[k];
        fail_[v] = u == 0 ? 0 : Step(fail_[u], childLabel_[k]);
        longest_[v] = term[v] >= 0 ? term[v] : longest_[fail_[v]];
        queue.push_back(v);
      }
    }
  }

  std::size_t MaxLength() const { return maxLength_; }

  // out[i - from] for each i in [from, to): the pair whose find text is the
  // longest that begins at text[i], or -1.
  void Longest(std::string_view text, std::size_t from, std::size_t to, std::vector<int>& out) const {
    out.assign(to - from, -1);
    const std::size_t end = std::min(text.size(), to + (maxLength_ ? maxLength_ - 1 : 0));
    int state = 0;
    for (std::size_t i = end; i-- > from;) {
      state = Step(state, Fold(text[i]));
      if (i < to) out[i - from] = longest_[state];
    }
  }

 private:
  int Child(int node, unsigned char c) const {
    if (node == 0) return rootChild_[c];
    auto first = childLabel_.begin() + childStart_[node], last = childLabel_.begin() + childStart_[node + 1];
    auto it = std::lower_bound(first, last, c);
    return it != last && *it == c ? childNode_[it - childLabel_.begin()] : -1;
  }
  // The node after reading `c` in `state`, falling back as far as needed.
  int Step(int state, unsigned char c) const {
    for (;;) {
      if (int next = Child(state, c); next >= 0) return next;
      if (state == 0) return 0;
      state = fail_[state];
    }
  }

  std::vector<int> childStart_, childNode_;
  std::vector<unsigned char> childLabel_;
  std::array<int, 256> rootChild_{};
  std::vector<int> fail_, longest_;
  std::size_t maxLength_ = 0;
};

}  // namespace

std::size_t FindTextBytes(const std::vector<TextPair>& pairs) {
  std::size_t bytes = 0;
  for (const auto& key : ReversedKeys(pairs)) bytes += key.first.size();
  return bytes;
}

bool ReplaceAtOnce(const rt::Text& text, const std::vector<TextPair>& pairs, std::size_t maxSize, rt::Text& out) {
  const ReverseMatcher matcher(pairs);
  out.clear();
  // Positions are looked at a block at a time, each block read from as far as
  // the longest find text reaches past it.
  const std::size_t block = std::max<std::size_t>(1u << 20, 2 * matcher.MaxLength());
  std::vector<int> longest;
  std::size_t i = 0, copied = 0;
  for (std::size_t from = 0; from < text.size() && matcher.MaxLength(); from += block) {
    const std::size_t to = std::min(text.size(), from + block);
    if (i >= to) continue;
    matcher.Longest(text, from, to, longest);
    while (i < to) {
      if (const int pair = longest[i - from]; pair >= 0) {
        out.append(text, copied, i - copied);
        out += pairs[pair].replacement;
        i += pairs[pair].find.size();
        copied = i;
        if (out.size() > maxSize) return false;
      } else {
        i += codepage::GbkCharLength(text, i);
      }
    }
  }
  out.append(text, copied, rt::Text::npos);
  return out.size() <= maxSize;
}

}  // namespace chat
