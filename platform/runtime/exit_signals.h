// TERM, HUP and INT end the program through its exit operation.
#pragma once

namespace rt {

// From now on these signals end the program as Exit(0) does, on the main
// thread. When the main thread has not ended it a few seconds later (it is
// held up away from its message loop), or when a second signal comes first,
// the program ends at once through ExitAtOnce(0).
void RouteExitSignals();

}  // namespace rt
