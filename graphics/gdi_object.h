// The base of the GDI+ wrapper family: one native handle, kept on every level
// of the object by the handle chain, and the process-wide status of the last
// flat call.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/types.h"

using GdiHandle = void*;

// The GDI+ status of the last flat call made by any family operation.
extern std::atomic<std::int32_t> LastGdipStatus;

// Stores `status` in LastGdipStatus and returns it.
gdiplus::Status StoreGdipStatus(gdiplus::Status status);
// Stores `status`; true when it is Ok.
inline bool GdipOk(gdiplus::Status status) { return StoreGdipStatus(status) == gdiplus::kOk; }

// A family object. A plain GdiObject also stands for the native objects that
// the family has no class for (pens, fonts, paths, matrices, ...): it only
// carries their handle and never releases them.
class GdiObject {
 public:
  GdiObject() = default;
  // Copies would share one native object and release it twice.
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  virtual ~GdiObject() = default;

  GdiHandle GetNativeHandle() const { return native_; }
  // Stores `handle` and passes it down the class's levels (0 clears them).
  void SetNativeHandle(GdiHandle handle) {
    native_ = handle;
    SetHandleLevel1(handle);
  }
  virtual void SetHandleLevel1(GdiHandle) {}
  static void* Alloc(std::size_t size);
  static void Free(void* pointer);

 private:
  GdiHandle native_ = nullptr;
};

// Passes a zeroed variable as GDI+'s output, stores the status and returns
// the variable.
template <typename T, typename Call>
T GdipValue(Call call) {
  T value{};
  StoreGdipStatus(call(&value));
  return value;
}

// Passes a GDI+ BOOL starting at 0 as the output and stores the status; true
// when GDI+ set it (so false after a failure).
template <typename Call>
bool GdipYesNo(Call call) {
  gdiplus::BOOL yes = 0;
  StoreGdipStatus(call(&yes));
  return yes != 0;
}

// The first and last translations of a transform about `centre`: with order 0
// (prepend) by the centre first and by its negation last, otherwise the other
// way round. The negation is computed in double precision.
struct CentreStepPair {
  gdiplus::PointF first, last;
};
inline CentreStepPair CentreSteps(const gdiplus::PointF& centre, int order) {
  const gdiplus::PointF negated{static_cast<float>(-static_cast<double>(centre.x)),
                                static_cast<float>(-static_cast<double>(centre.y))};
  return order == 0 ? CentreStepPair{centre, negated} : CentreStepPair{negated, centre};
}

// Arrays handed to GDI+: the elements' block (null when empty) and count.
template <typename T>
T* ArrayBlock(std::vector<T>& array) {
  return array.empty() ? nullptr : array.data();
}
template <typename T>
const T* ArrayBlock(const std::vector<T>& array) {
  return array.empty() ? nullptr : array.data();
}
template <typename T>
int ArrayCount(const std::vector<T>& array) {
  return static_cast<int>(array.size());
}
