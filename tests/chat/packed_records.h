// Builds packed messages and history records as a sender would, with the
// digest computed here (not by the code under test), and a transcript view
// set up in a folder of its own whose files a test can look at.
#pragma once
#include <openssl/evp.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "chat/chat_view.h"
#include "chat/packed_format.h"
#include "chat/transcript_page.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/types.h"
#include "tests/support/temp_dir.h"

namespace records {

inline std::string Md5(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < size; ++i) hex += {kDigits[digest[i] >> 4], kDigits[digest[i] & 15]};
  return hex;
}

inline rt::Bytes Bytes(std::string_view s) { return rt::Bytes(s.begin(), s.end()); }
inline std::string Text(const rt::Bytes& b) { return std::string(b.begin(), b.end()); }

inline std::string Joined(const std::vector<std::string>& fields, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += separator;
    out += fields[i];
  }
  return out;
}

// Each item followed by the separator.
inline std::string Packed(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (const std::string& item : items) out += item + std::string(separator);
  return out;
}

// The fields joined, then a separator and the digest of the join.
inline std::string Signed(const std::vector<std::string>& fields) {
  std::string body = Joined(fields, chat::kFieldSeparator);
  return body + std::string(chat::kFieldSeparator) + Md5(body);
}

inline std::string PictureMessage(const std::string& html, const std::vector<std::string>& pictures) {
  return Signed({"%tp%", html, std::to_string(pictures.size()), Packed(pictures, chat::kPictureSeparator)});
}

inline std::string VoiceMessage(const std::string& html, const std::string& sender, const std::string& sound) {
  return Signed({"%yp%", html, sender, sound});
}

inline std::string History(const std::string& html, const std::vector<std::string>& pictures,
                           const std::vector<std::string>& sounds, const std::string& background) {
  return Signed({"%lsjl%", html, std::to_string(pictures.size()), Packed(pictures, chat::kPictureSeparator),
                 std::to_string(sounds.size()), Packed(sounds, chat::kSoundSeparator), background});
}

// A picture as a sender's HTML shows it: an image inside its link.
inline std::string PictureHtml(const std::string& id, const std::string& path) {
  return "<A href=\"ckdt://{" + id + "}/\" target=_blank><IMG style=\"width:64px;height:48px\" border=0 src=\"file:///" +
         path + "\"></A>";
}

inline std::string EmoticonHtml(const std::string& id, const std::string& path) {
  return "<A href=\"crbq://{" + id + "}\"><IMG border=0 src=\"file:///" + path + "\" width=24 height=24></A>";
}

inline std::string SoundHtml(const std::string& path) {
  return "<EMBED height=30 width=280 src=" + path + " loop=false autostart=false>";
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails (EFBIG) for root too, where a read-only folder would not stop
// it. The limit and the signal's handling come back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
    handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t handler_;
};

// Every file under `dir`, by its path relative to it.
inline std::set<std::string> FilesUnder(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    names.insert(std::filesystem::relative(it->path(), dir).string());
  return names;
}

// Markup as the view shows a packed message or a history record: in a box of its own.
inline std::string Boxed(const std::string& html) {
  return std::string(chat::kRecordBoxStart) + html + chat::kRecordBoxEnd;
}

// A view whose resource folder is `name` under `dir`, shown by `browser`.
class FolderView {
 public:
  FolderView(const test::TempDir& dir, const std::string& name, chat::ChatViewOptions options = {},
             const rt::Unit& browser = rt::Unit(""))
      : path_(dir.File(name)) {
    options.resourceFolder = Folder();
    view.Setup(browser, options);
    setup_ = FilesUnder(path_);
  }
  rt::Text Folder() const { return rt::ProgramPath(path_) + "/"; }
  std::string Page() const { return test::Get(path_ + "/msg"); }
  std::string Body() const {
    std::string page = Page(), head = chat::kPageHeader, tail = chat::kPageTail;
    if (page.size() < head.size() + tail.size()) return "<no page>";
    return page.substr(head.size(), page.size() - head.size() - tail.size());
  }
  // The files decoding added to the folder, by name.
  std::set<std::string> Added() const {
    std::set<std::string> added;
    for (const std::string& name : FilesUnder(path_))
      if (!setup_.count(name)) added.insert(name);
    return added;
  }

  chat::ChatView view;

 private:
  std::string path_;
  std::set<std::string> setup_;
};

}  // namespace records
