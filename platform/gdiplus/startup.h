// Starting and shutting down GDI+, once per process, by the toolkit layer.
#pragma once

namespace gdiplus {

// Starts GDI+; true when it runs (also when it already did).
bool Startup();
// Shuts GDI+ down after every native object has been released.
void Shutdown();

}  // namespace gdiplus
