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
// replaced atomically; false when it cannot be written.
bool WriteIni(const Text& file, const Text& section, const Text& key, const Text& value);

class WriterTurn;

// Takes the writers' turn of `file` (other threads and processes writing it
// wait meanwhile) for this thread's writes to it while it lives, so that a
// run of writes waits once: when the turn cannot be had within its deadline
// they all fail at once. On the main thread the windows keep answering while
// it waits. Meant for one file at a time: this thread's writes to another
// file meanwhile wait for the turn in vain.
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
