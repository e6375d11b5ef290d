// Registered window messages that other programs broadcast: they travel as a
// signal on the session bus (path "/", interface below, member "Broadcast",
// arguments: the message's name in UTF-8, wParam as uint64, lParam as int64)
// and reach every window of this process as the message registered under that
// name.
#pragma once

namespace rt {

constexpr char kBroadcastInterface[] = "studio.lumvale.WindowMessages";

// Starts listening once (on the main thread, when the application exists).
void ListenForBroadcasts();

}  // namespace rt
