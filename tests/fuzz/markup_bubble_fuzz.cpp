// A message as the chat page shows it: balanced alone, put in its bubble,
// the bubble rewritten whole as the transcript adds it, then the page read
// whole as the web view reads it. The bubble's own elements stay exactly
// as the template has them and hold the whole message; a record's box
// holds the bubble as it is.
#include <gumbo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chat/transcript_page.h"
#include "platform/markup/fragment.h"
#include "tests/fuzz/markup_checks.h"

namespace {

std::string Filled(std::string text) {
  const std::pair<const char*, const char*> values[] = {{"%time%", ""},       {"%position%", "left"},
                                                        {"%uid%", "1"},       {"%head%", "pic_tl.png"},
                                                        {"%msgmark%", ""},    {"%nickname%", "<FONT color=FFFFFF></FONT>"}};
  for (const auto& [name, value] : values)
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, std::string(name).size(), value);
  return text;
}

const GumboNode* Child(const GumboNode* node, unsigned i) {
  return static_cast<const GumboNode*>(node->v.element.children.data[i]);
}

// The element children of `node`, each as its tag and class.
std::vector<std::string> Elements(const GumboNode* node) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < node->v.element.children.length; ++i) {
    const GumboNode* child = Child(node, i);
    if (child->type == GUMBO_NODE_TEXT) out.push_back("text");
    if (child->type != GUMBO_NODE_ELEMENT) continue;
    const GumboAttribute* cls = gumbo_get_attribute(&child->v.element.attributes, "class");
    out.push_back(std::string(gumbo_normalized_tagname(child->v.element.tag)) + (cls ? "." + std::string(cls->value) : ""));
  }
  return out;
}

const GumboNode* Only(const GumboNode* node, const std::string& element, const std::string& page) {
  const std::vector<std::string> children = Elements(node);
  if (children != std::vector<std::string>{element}) fuzz::Fail(("not just " + element).c_str(), page);
  for (unsigned i = 0;; ++i)
    if (Child(node, i)->type == GUMBO_NODE_ELEMENT) return Child(node, i);
}

// The page read as a document: its body holds the bubble and the link
// script, the bubble its five parts, and they what the template puts there.
void CheckPage(const std::string& page) {
  GumboOutput* output = gumbo_parse(page.c_str());
  const GumboNode* html = output->root;
  const GumboNode* body = Child(html, 1);
  if (Elements(body) != std::vector<std::string>{"div.msg", "script"}) fuzz::Fail("the body holds more", page);
  const GumboNode* usermsg = Only(Child(body, 0), "div.usermsg", page);
  const std::vector<std::string> parts = Elements(usermsg);
  if (parts != std::vector<std::string>{"div.time", "div.head_left", "div.nick_left", "div.bubble_left",
                                        "div.msgmark_left"})
    fuzz::Fail("the bubble's parts moved", page);
  Only(Only(Child(usermsg, 1), "a", page), "img", page);
  Only(Child(usermsg, 2), "font", page);
  Only(Child(usermsg, 4), "img", page);
  if (Child(usermsg, 0)->v.element.children.length != 0) fuzz::Fail("text in the time line", page);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = markup::StandAloneFragment(std::string(reinterpret_cast<const char*>(data), size), 4);
  fuzz::CheckWritten(text, fuzz::kTextDepth);
  const std::string bubble = Filled(chat::kBubbleHead) + text + Filled(chat::kBubbleTail);
  if (markup::StandAloneFragment(bubble, 1) != bubble) fuzz::Fail("the bubble changes when added", bubble);
  const std::string boxed = std::string(chat::kRecordBoxStart) + bubble + chat::kRecordBoxEnd;
  if (markup::BoxedFragment(bubble, chat::kRecordBoxStart, chat::kRecordBoxEnd) != boxed)
    fuzz::Fail("the bubble changes in a record's box", bubble);
  if (markup::BoxedFragment(boxed, chat::kRecordBoxStart, chat::kRecordBoxEnd) != boxed)
    fuzz::Fail("a record's box changes when imported again", boxed);
  CheckPage(codepage::GbkToUtf8(chat::kPageHeader + bubble + chat::kPageTail));
  return 0;
}
