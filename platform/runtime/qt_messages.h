// Qt's own diagnostics (the web engine's start-up banner, warnings) stay out
// of the program's output unless the trace is on.
#pragma once

namespace rt {
// Before the application object exists, so that its first lines are caught.
void RouteQtMessages();
}
