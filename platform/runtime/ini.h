// Values of INI files, read and written as the Windows profile functions do.
#pragma once
#include <memory>

#include "types.h"

namespace rt {

// The value of `key` in `section` of `file`, or `defaultValue` when there is
// none. Sections and keys match without regard to ASCII case; leading
// characters with codes 1 to 32 are skipped in the file name, the section and
// the key, and if any of them is then empty the result is empty. A value is
// trimmed, loses one pair of enclosing quotes and is cut to 10239 bytes.
Text ReadIni(const Text& file, const Text& section, const Text& key, const Text& defaultValue = {});

// Sets `key` in `section` of `file`, creating the file, the section and the
// key as needed; every other byte of the file stays as it was. The file is
// replaced whole or, where it has other names or another owner, rewritten
// in place once its room is had: a write never leaves it cut short. False,
// with a trace line saying why, when it is not written.
bool WriteIni(const Text& file, const Text& section, const Text& key, const Text& value);

class WriterTurn;

// Takes the writers' turn of `file` (other threads and processes writing it
// wait meanwhile) for this thread's writes to it while it lives, so that a
// run of writes waits once: when the turn cannot be had within its deadline
// they all fail at once. On the main thread the windows keep answering while
// it waits. Writes to other files, and runs of their own, go on meanwhile.
class IniWriters {
 public:
  explicit IniWriters(const Text& file);
  ~IniWriters();
  IniWriters(const IniWriters&) = delete;
  IniWriters& operator=(const IniWriters&) = delete;

 private:
  std::unique_ptr<WriterTurn> turn_;
};

}  // namespace rt
