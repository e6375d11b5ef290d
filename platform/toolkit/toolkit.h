// The toolkit's own start and end.
#pragma once

namespace tk {

// Starts what the units draw with (GDI+ for the program's own pictures);
// once, before any window loads. It is not shut down at exit: libgdiplus's
// shutdown ends fontconfig under Qt's feet and aborts the process, and the
// process ends right after anyway.
void Startup();

}  // namespace tk
