// The configuration file "lvconfig.ini" in the program directory.
#pragma once
#include "platform/runtime/types.h"

// The program directory + "/lvconfig.ini".
rt::Text ConfigPath();
// First run: [Lumvale helper] skin=skin_a, and the file hidden.
void WriteDefaultConfig();
// Writes [sign up] ID = UserNickname and TX = the portrait's path.
void SaveAccount();
