// The configuration file "lvconfig.ini" in the program directory.
#pragma once
#include "platform/runtime/types.h"

// The program directory + "/lvconfig.ini".
rt::Text ConfigPath();
// First run: [Lumvale helper] skin=skin_a, and the file hidden. One that is
// not written is traced by the writer; the skin then reads as unknown.
void WriteDefaultConfig();
// The same beside the main thread, so that no window waits for another
// writer's lock on the file; what reads or writes the settings after it
// waits for it first (AwaitDefaultConfig).
void StartDefaultConfig();
// Returns once the first-run write, when one was started, is done; the
// windows keep answering meanwhile.
void AwaitDefaultConfig();
// Writes [sign up] ID = UserNickname and TX = the portrait's path; false when
// either was not written.
bool SaveAccount();
// A write to the configuration after the first-run write; false when it was
// not written.
bool WriteConfig(const rt::Text& section, const rt::Text& key, const rt::Text& value);
