// GDI+ brushes in the wrapper family: the shared brush level, solid fills and
// linear gradients. Each object holds one native brush.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/gdi_object.h"
#include "graphics/gdi_records.h"

class GdiBrush : public GdiObject {
 public:
  // Deletes the brush it still holds.
  ~GdiBrush() override;

  void SetHandleLevel1(GdiHandle handle) override {
    brush_ = handle;
    SetHandleLevel2(handle);
  }
  virtual void SetHandleLevel2(GdiHandle) {}
  GdiHandle BrushHandle() const { return brush_; }

  // False without a call when there is no brush; else deletes it and clears
  // every level.
  bool Delete();
  // `target` receives the copy (its previous brush is not deleted).
  bool Clone(GdiObject& target) const;
  int GetType() const;

 protected:
  GdiBrush() = default;
  // The shared teardown; each class runs it while its own level still exists.
  void Finalize() { Delete(); }

 private:

  GdiHandle brush_ = nullptr;
};

class GdiSolidBrush : public GdiBrush {
 public:
  ~GdiSolidBrush() override { Finalize(); }
  void SetHandleLevel2(GdiHandle handle) override { fill_ = handle; }
  GdiHandle FillHandle() const { return fill_; }

  // Creating does not delete a brush the object already holds.
  bool Create(gdiplus::ARGB colour);
  bool SetColor(gdiplus::ARGB colour);
  gdiplus::ARGB GetColor() const;

 private:
  GdiHandle fill_ = nullptr;
};

class GdiLineBrush : public GdiBrush {
 public:
  ~GdiLineBrush() override { Finalize(); }
  void SetHandleLevel2(GdiHandle handle) override { gradient_ = handle; }
  GdiHandle GradientHandle() const { return gradient_; }

  // Every create passes wrap mode 0 (tile) and does not delete a brush the
  // object already holds.
  bool Create(const GdiPointF& point1, const GdiPointF& point2, gdiplus::ARGB colour1, gdiplus::ARGB colour2);
  bool CreateI(const GdiPoint& point1, const GdiPoint& point2, gdiplus::ARGB colour1, gdiplus::ARGB colour2);
  bool CreateFromRect(const GdiRectF& rect, gdiplus::ARGB colour1, gdiplus::ARGB colour2, int mode = 0);
  bool CreateFromRectI(const GdiRect& rect, gdiplus::ARGB colour1, gdiplus::ARGB colour2, int mode = 0);
  bool CreateFromRectWithAngle(const GdiRectF& rect, gdiplus::ARGB colour1, gdiplus::ARGB colour2, float angle,
                               bool scalable = false);
  bool CreateFromRectWithAngleI(const GdiRect& rect, gdiplus::ARGB colour1, gdiplus::ARGB colour2, float angle,
                                bool scalable = false);
  bool GetLineColors(gdiplus::ARGB& colour1, gdiplus::ARGB& colour2) const;
  bool SetLineColors(gdiplus::ARGB colour1, gdiplus::ARGB colour2);
  GdiRectF GetLineRect() const;
  GdiRect GetLineRectI() const;
  bool SetGammaCorrection(bool on);
  int GetGammaCorrection() const;
  // The count is the factors' count; `positions` holds at least as many.
  bool SetBlend(const std::vector<float>& factors, const std::vector<float>& positions);
  int GetBlendCount() const;
  // The count; both arrays are replaced unless the count cannot be read.
  int GetBlend(std::vector<float>& factors, std::vector<float>& positions) const;
  bool SetPresetBlend(const std::vector<gdiplus::ARGB>& colours, const std::vector<float>& positions);
  int GetPresetBlendCount() const;
  int GetPresetBlend(std::vector<gdiplus::ARGB>& colours, std::vector<float>& positions) const;
  bool SetSigmaBlend(float focus, float scale);
  bool SetLinearBlend(float focus, float scale);
  int GetWrapMode() const;
  bool SetWrapMode(int mode);
  bool GetTransform(const GdiObject& matrix) const;
  bool SetTransform(const GdiObject& matrix);
  bool ResetTransform();
  bool MultiplyTransform(const GdiObject& matrix, int order = 0);
  bool TranslateTransform(float dx, float dy, int order = 0);
  bool ScaleTransform(float sx, float sy, int order = 0);
  bool ScaleTransformAt(float sx, float sy, const GdiPointF& centre, int order = 0);
  bool RotateTransform(float angle, int order = 0);
  bool RotateTransformAt(float angle, const GdiPointF& centre, int order = 0);

 private:
  bool Created(gdiplus::Status status);

  GdiHandle gradient_ = nullptr;
};
