// The toolkit's own start and end.
#pragma once

namespace tk {

// Starts what the units draw with (GDI+ for the program's own pictures);
// once, before any window loads.
void Startup();
// Releases it, after every object that uses it is gone.
void Shutdown();

}  // namespace tk
