// TERM, HUP and INT end the program through its exit operation.
#pragma once

namespace rt {

// From now on these signals end the program as Exit(0) does, on the main
// thread's event loop; a second one while the first waits for that loop ends
// the process at once.
void RouteExitSignals();

}  // namespace rt
