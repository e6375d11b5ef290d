// Shell verbs, the default browser and who the user is.
#pragma once
#include "platform/runtime/types.h"

namespace sys {

// The verb "open" on a file: an executable file is started (in `directory`,
// or the current one), anything else goes to the desktop's opener. True when
// something was started.
bool ShellOpen(const rt::Text& file, const rt::Text& parameters = {}, const rt::Text& directory = {});
// Opens a web address in the default browser.
bool OpenUrl(const rt::Text& url);
// The login name of the user running the program.
rt::Text UserName();

}  // namespace sys
