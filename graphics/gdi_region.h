// A GDI+ region in the wrapper family; a surface argument is a GdiGraphics
// (an empty one passes a null surface). A mode is a CombineMode, 1
// (intersect) by default.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/runtime/types.h"
#include "graphics/gdi_object.h"
#include "graphics/gdi_records.h"

class GdiRegion : public GdiObject {
 public:
  GdiRegion() = default;
  // Deletes the region it still holds.
  ~GdiRegion() override;

  void SetHandleLevel1(GdiHandle handle) override { region_ = handle; }
  GdiHandle RegionHandle() const { return region_; }

  // False without a call when there is no region.
  bool Delete();
  // A create does not delete a region the object already holds.
  bool Create();
  bool CreateFromRect(const GdiRectF& rect);
  bool CreateFromRectI(const GdiRect& rect);
  bool CreateFromPath(const GdiObject& path);
  bool CreateFromHrgn(gdiplus::HRGN region);
  // `size` goes to GDI+ as given, whatever the data's length.
  bool CreateFromRgnData(const rt::Bytes& data, int size);
  // `target` receives the copy (its previous region is not deleted).
  bool Clone(GdiObject& target) const;
  bool MakeInfinite();
  bool MakeEmpty();
  bool CombineRect(const GdiRectF& rect, int mode = 1);
  bool CombineRectI(const GdiRect& rect, int mode = 1);
  bool CombineRegion(const GdiObject& region, int mode = 1);
  bool CombinePath(const GdiObject& path, int mode = 1);
  bool Translate(float dx, float dy);
  bool TranslateI(int dx, int dy);
  bool Transform(const GdiObject& matrix);
  GdiRectF GetBounds(const GdiObject& graphics) const;
  GdiRect GetBoundsI(const GdiObject& graphics) const;
  std::uint32_t GetDataSize() const;
  // `bufferSize` bytes, zero where GDI+ wrote nothing.
  rt::Bytes GetData(std::uint32_t bufferSize, std::uint32_t* sizeFilled = nullptr) const;
  gdiplus::HRGN GetHrgn(const GdiObject& graphics) const;
  bool IsEmpty(const GdiObject& graphics) const;
  bool IsInfinite(const GdiObject& graphics) const;
  bool Equals(const GdiObject& region, const GdiObject& graphics) const;
  bool IsVisiblePoint(const GdiPointF& point, const GdiObject& graphics) const;
  bool IsVisiblePointI(const GdiPoint& point, const GdiObject& graphics) const;
  bool IsVisibleRect(const GdiRectF& rect, const GdiObject& graphics) const;
  bool IsVisibleRectI(const GdiRect& rect, const GdiObject& graphics) const;
  std::uint32_t GetScansCount(const GdiObject& matrix) const;
  // The count of scan rectangles; `rects` is replaced unless the count
  // cannot be read.
  int GetScans(const GdiObject& matrix, std::vector<GdiRectF>& rects) const;
  int GetScansI(const GdiObject& matrix, std::vector<GdiRect>& rects) const;

 private:
  void Finalize() { Delete(); }
  bool Created(gdiplus::Status status);

  GdiHandle region_ = nullptr;
};
