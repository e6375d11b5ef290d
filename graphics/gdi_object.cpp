/*
 * Keeps the latest GDI+ status in one process-wide atomic, and routes GdiObject memory through
 * GDI+'s allocator.
 */
#include "graphics/gdi_object.h"

#include "platform/gdiplus/flat_image.h"

std::atomic<std::int32_t> LastGdipStatus{0};

gdiplus::Status StoreGdipStatus(gdiplus::Status status) {
  LastGdipStatus.store(status);
  return status;
}

void* GdiObject::Alloc(std::size_t size) { return gdiplus::GdipAlloc(size); }

void GdiObject::Free(void* pointer) { gdiplus::GdipFree(pointer); }
