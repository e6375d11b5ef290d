/*
 * Wraps GDI+ brush handles. Creators publish the new handle through SetNativeHandle, and brush_ at
 * the base level serves deleting, cloning and type queries.
 */
#include "graphics/gdi_brush.h"

#include "platform/gdiplus/flat_brush.h"

using namespace gdiplus;

GdiBrush::~GdiBrush() { Finalize(); }

bool GdiBrush::Delete() {
  if (!brush_) return false;
  Status status = StoreGdipStatus(GdipDeleteBrush(brush_));
  SetNativeHandle(nullptr);
  return status == kOk;
}

bool GdiBrush::Clone(GdiObject& target) const {
  GpBrush* clone = nullptr;
  // target takes the clone's handle whatever the status, null unless the call filled it.
  Status status = StoreGdipStatus(GdipCloneBrush(brush_, &clone));
  target.SetNativeHandle(clone);
  return status == kOk;
}

int GdiBrush::GetType() const {
  return GdipValue<int>([&](int* type) { return GdipGetBrushType(brush_, type); });
}

bool GdiSolidBrush::Create(ARGB colour) {
  Status status = StoreGdipStatus(GdipCreateSolidFill(colour, &fill_));
  // The handle is published even when creation fails.
  SetNativeHandle(fill_);
  return status == kOk;
}

bool GdiSolidBrush::SetColor(ARGB colour) { return GdipOk(GdipSetSolidFillColor(fill_, colour)); }

ARGB GdiSolidBrush::GetColor() const {
  return GdipValue<ARGB>([&](ARGB* colour) { return GdipGetSolidFillColor(fill_, colour); });
}
