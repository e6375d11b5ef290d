#include "ini.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app.h"
#include "bounded_file.h"
#include "files.h"
#include "paths.h"
#include "platform/codepage/codepage.h"
#include "trace.h"

namespace rt {
namespace {

// The profile functions read into a buffer of this size, zero byte included.
constexpr std::size_t kBufferSize = 10240;
// A settings file is a few hundred bytes; anything past this is not one and
// reads as missing (and is never rewritten).
constexpr std::size_t kMaxIniBytes = 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view SkipControlCharacters(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) >= 1 && static_cast<unsigned char>(s.front()) <= 32)
    s.remove_prefix(1);
  return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters fold; a GBK double-byte character compares as it is, so its
// trail byte is never taken for a letter.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lead = static_cast<unsigned char>(a[i]);
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

struct Line {
  std::size_t begin;  // first byte
  std::size_t end;    // just before the line's end: CR LF, LF or a lone CR
  std::size_t next;   // first byte of the following line
};

bool NextLine(std::string_view s, std::size_t& pos, Line& line) {
  if (pos >= s.size()) return false;
  auto stop = s.find_first_of("\r\n", pos);
  line.begin = pos;
  line.end = stop == std::string_view::npos ? s.size() : stop;
  line.next = line.end;
  if (line.next < s.size()) line.next += s.compare(line.next, 2, "\r\n") == 0 ? 2 : 1;
  pos = line.next;
  return true;
}

// Whether the line has its end, so that what follows starts a line of its own.
bool HasLineEnd(const Line& line) { return line.next > line.end; }

// Where a key stands in the first section of the given name.
struct Place {
  bool sectionFound = false;
  std::size_t sectionEnd = 0;  // after the section's last non-blank line
  bool sectionEndsLine = true;  // whether that line has its line end
  bool keyFound = false;
  std::size_t valueBegin = 0;  // just after the key's "="
  std::size_t lineEnd = 0;
  std::string_view value;  // trimmed
};

Place Find(std::string_view s, std::string_view section, std::string_view key) {
  Place at;
  std::size_t pos = 0;
  Line line;
  while (NextLine(s, pos, line)) {
    std::string_view text = Trim(s.substr(line.begin, line.end - line.begin));
    if (!text.empty() && text.front() == '[') {
      auto close = text.find(']');
      if (close != std::string_view::npos) {
        if (at.sectionFound) break;
        if (SameName(Trim(text.substr(1, close - 1)), section)) {
          at.sectionFound = true;
          at.sectionEnd = line.next;
          at.sectionEndsLine = HasLineEnd(line);
        }
        continue;
      }
    }
    if (!at.sectionFound || text.empty()) continue;
    at.sectionEnd = line.next;
    at.sectionEndsLine = HasLineEnd(line);
    auto eq = text.find('=');
    if (eq != std::string_view::npos && SameName(Trim(text.substr(0, eq)), key)) {
      at.keyFound = true;
      at.valueBegin = static_cast<std::size_t>(text.data() - s.data()) + eq + 1;
      at.lineEnd = line.end;
      at.value = Trim(text.substr(eq + 1));
      return at;
    }
  }
  return at;
}

// What the caller's buffer receives: a text up to its first zero byte, cut to fit.
Text Fit(std::string_view v) {
  v = v.substr(0, v.find('\0'));
  return Text(v.substr(0, kBufferSize - 1));
}

std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool EndsWithLineEnd(std::string_view s) { return !s.empty() && (s.back() == '\n' || s.back() == '\r'); }

bool EndsWithBlankLine(std::string_view s) {
  if (!EndsWithLineEnd(s)) return false;
  s.remove_suffix(s.size() >= 2 && s.substr(s.size() - 2) == "\r\n" ? 2 : 1);
  auto end = s.find_last_of("\r\n");
  return Trim(end == std::string_view::npos ? s : s.substr(end + 1)).empty();
}

// Where the write goes: a file that is a symbolic link is written in its
// target's place, and the link stays. Empty for a loop of links.
std::string WriteTarget(std::string native) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    ssize_t n = readlink(native.c_str(), target, sizeof target);
    if (n < 0) return errno == EINVAL || errno == ENOENT ? native : std::string();
    if (n == sizeof target) return {};
    std::string next(target, static_cast<std::size_t>(n));
    auto slash = native.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next = native.substr(0, slash + 1) + next;
    native = next;
  }
  return {};
}

}  // namespace

// Writers of one file take turns: threads of this process through the
// file's place in `files_`, processes through an advisory lock on the file's
// folder (the file itself is replaced by each write, so a lock on it would
// not hold). The process holds a folder's lock once for all its writers of
// files there, as a second lock of its own would wait for the first: a
// writer of one file never waits for a writer of another. A writer that
// never lets go does not hold the program up for ever: the turn is not had
// and the write fails instead.
class WriterTurn {
 public:
  explicit WriterTurn(const std::string& native);
  ~WriterTurn();
  WriterTurn(const WriterTurn&) = delete;
  WriterTurn& operator=(const WriterTurn&) = delete;
  // Why the turn was not had ("busy", "no folder"); null when it was.
  const char* Refusal() const { return refusal_; }
  const std::string& Native() const { return native_; }

 private:
  using Folder = std::pair<dev_t, ino_t>;
  struct FolderLock {
    int fd;
    int writers;
  };
  static constexpr auto kPatience = std::chrono::seconds(5);
  static inline std::mutex mutex_;
  static inline std::condition_variable free_;
  static inline std::set<std::pair<Folder, std::string>> files_;  // those a writer of this process has
  static inline std::map<Folder, FolderLock> folders_;            // those whose lock this process holds
  std::string native_;
  Folder folder_{};
  std::string name_;
  bool hasFile_ = false;
  const char* refusal_ = "busy";
};

WriterTurn::WriterTurn(const std::string& native) : native_(native) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  const int fd = open(NativeFolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    refusal_ = "no folder";
    return;
  }
  folder_ = {st.st_dev, st.st_ino};
  name_ = native.substr(native.rfind('/') + 1);
  std::unique_lock<std::mutex> lock(mutex_);
  if (free_.wait_until(lock, until, [&] { return !files_.count({folder_, name_}); })) {
    files_.insert({folder_, name_});
    hasFile_ = true;
    for (;;) {
      if (auto held = folders_.find(folder_); held != folders_.end()) {
        ++held->second.writers;
        close(fd);
        refusal_ = nullptr;
        return;
      }
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        folders_[folder_] = {fd, 1};
        refusal_ = nullptr;
        return;
      }
      if (std::chrono::steady_clock::now() >= until) break;
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock.lock();
    }
  }
  close(fd);
  Trace("ini busy " + native);
}

WriterTurn::~WriterTurn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!refusal_) {
      auto held = folders_.find(folder_);
      if (--held->second.writers == 0) {
        close(held->second.fd);
        folders_.erase(held);
      }
    }
    if (hasFile_) files_.erase({folder_, name_});
  }
  free_.notify_all();
}

namespace {

// The turns the IniWriters of this thread have taken (or failed to take).
thread_local std::vector<const WriterTurn*> batchTurns;

const WriterTurn* BatchTurnOf(const std::string& native) {
  for (const WriterTurn* turn : batchTurns)
    if (turn->Native() == native) return turn;
  return nullptr;
}

// Rewrites the file that `seen` describes in place: its inode, owner, mode
// and other names stay. Used where a replacement would split them off. The
// room for the new text is had before the first byte changes, so a full disk
// refuses the write and leaves the old text whole.
bool Overwrite(const std::string& native, const struct stat& seen, const std::string& data) {
  const int fd = open(native.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino;
  if (ok && !data.empty()) {
    if (const int error = posix_fallocate(fd, 0, static_cast<off_t>(data.size())); error != 0) {
      // What a partial reservation added past the old end goes again.
      (void)!ftruncate(fd, st.st_size);
      errno = error;
      ok = false;
    }
  }
  for (std::size_t done = 0; ok && done < data.size();) {
    const ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ftruncate(fd, static_cast<off_t>(data.size())) == 0 && fsync(fd) == 0;
  const int error = errno;
  ok = close(fd) == 0 && ok;
  if (!ok) errno = error;
  return ok;
}

}  // namespace

Text ReadIni(const Text& file, const Text& section, const Text& key, const Text& defaultValue) {
  std::string_view path = SkipControlCharacters(file);
  std::string_view name = Trim(SkipControlCharacters(section));
  std::string_view entry = Trim(SkipControlCharacters(key));
  if (path.empty() || name.empty() || entry.empty()) return {};
  // Trailing blanks of the default are dropped, as the profile functions do.
  std::string_view fallback = defaultValue;
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  // Anything but a regular file of a settings file's size reads as missing.
  Bytes data = ReadBoundedFileAt(NativePath(Text(path)), kMaxIniBytes).value_or(Bytes{});
  std::string_view s(reinterpret_cast<const char*>(data.data()), data.size());
  Place at = Find(s, name, entry);
  return Fit(at.keyFound ? Unquoted(at.value) : fallback);
}

bool WriteIni(const Text& file, const Text& section, const Text& key, const Text& value) {
  std::string_view name = Trim(section);
  std::string_view entry = Trim(key);
  const std::string named = NativePath(file);
  std::string native = WriteTarget(named);
  // Every refusal is said in the trace, with the file written and the key.
  auto refuse = [&](const std::string& why) {
    Trace("ini refused " + (native.empty() ? named : native) + " [" + codepage::GbkToUtf8(name) + "] " +
          codepage::GbkToUtf8(entry) + ": " + why);
    return false;
  };
  if (file.empty() || name.empty() || entry.empty()) return refuse("no file, section or key");
  if (native.empty()) return refuse("a loop of links");
  const Text target = ProgramPath(native);
  if (NativePath(target) != native) return refuse("a place no GBK path can name");
  std::optional<WriterTurn> own;
  const WriterTurn* turn = BatchTurnOf(native);
  if (!turn) turn = &own.emplace(native);
  if (turn->Refusal()) return refuse(turn->Refusal());
  // Temporary files of writers that died on the way go at the next write.
  RemoveStaleTemporaries(target);
  struct stat st;
  const bool exists = lstat(native.c_str(), &st) == 0;
  // A link that points nowhere creates nothing where it points.
  if (!exists && (errno != ENOENT || native != named)) return refuse("a link that points nowhere");
  // An existing file that cannot be read (or is no settings file) must not
  // be replaced by one entry.
  std::optional<Bytes> data = Bytes{};
  if (exists) data = ReadBoundedFileAt(native, kMaxIniBytes, O_NOFOLLOW);
  if (!data) return refuse("no settings file that can be read");
  std::string_view s(reinterpret_cast<const char*>(data->data()), data->size());
  // A value is one line: a line break in it would add entries of its own.
  std::string_view v = value;
  v = v.substr(0, v.find_first_of(std::string_view("\r\n\0", 3)));

  Place at = Find(s, name, entry);
  std::string out;
  out.reserve(s.size() + name.size() + entry.size() + v.size() + 16);
  if (at.keyFound) {
    out.append(s.substr(0, at.valueBegin)).append(v).append(s.substr(at.lineEnd));
  } else if (at.sectionFound) {
    out.append(s.substr(0, at.sectionEnd));
    if (!at.sectionEndsLine) out.append("\r\n");
    out.append(entry).append("=").append(v).append("\r\n").append(s.substr(at.sectionEnd));
  } else {
    out.append(s);
    if (!out.empty()) {
      if (!EndsWithLineEnd(out)) out.append("\r\n");
      if (!EndsWithBlankLine(out)) out.append("\r\n");
    }
    out.append("[").append(name).append("]\r\n").append(entry).append("=").append(v).append("\r\n");
  }
  // A file the reads would take for missing is never written: the old one stays.
  if (out.size() > kMaxIniBytes) return refuse("over 1 MiB");
  // A file with other names or of another owner is written where it is (a
  // replacement would split them off); any other is replaced whole beside
  // itself, in the place a link points to, so a link stays a link.
  errno = 0;
  bool written;
  if (exists && (st.st_nlink > 1 || st.st_uid != geteuid())) {
    if (GetFileAttributes(target) & kAttrReadOnly) return refuse("read-only");
    written = Overwrite(native, st, out);
  } else {
    written = WriteFile(target, ToBytes(out));
  }
  if (!written) return refuse(errno ? std::string("not written: ") + std::strerror(errno) : "not written");
  return true;
}

IniWriters::IniWriters(const Text& file) {
  const std::string native = file.empty() ? std::string() : WriteTarget(NativePath(file));
  if (native.empty() || BatchTurnOf(native)) return;
  // Waited for beside the main thread, whose windows keep painting meanwhile.
  RunWhileProcessing([&] { turn_ = std::make_unique<WriterTurn>(native); });
  batchTurns.push_back(turn_.get());
}

IniWriters::~IniWriters() {
  if (turn_) std::erase(batchTurns, turn_.get());
}

}  // namespace rt
