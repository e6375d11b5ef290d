// A GDI+ Image in the wrapper family, with the bytes it was loaded from.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/runtime/types.h"
#include "graphics/gdi_object.h"
#include "graphics/gdi_records.h"
#include "graphics/gdi_stream.h"
#include "graphics/gdi_text.h"

class GdiImage : public GdiObject {
 public:
  GdiImage() = default;
  // Disposes the image it still holds.
  ~GdiImage() override;

  void SetHandleLevel1(GdiHandle handle) override {
    image_ = handle;
    SetHandleLevel2(handle);
  }
  virtual void SetHandleLevel2(GdiHandle) {}
  GdiHandle ImageHandle() const { return image_; }

  // False without a call when there is no image; else releases the source
  // bytes, disposes the image and clears every level.
  virtual bool Dispose();
  // Loading does not dispose an image the object already holds.
  virtual bool LoadFromFile(const rt::Text& path, bool colourManaged = false);
  virtual bool LoadFromFileW(const rt::Bytes& path, bool colourManaged = false);
  virtual bool LoadFromBytes(const rt::Bytes& bytes, bool colourManaged = false);

  bool Clone(GdiImage& out) const;
  bool GetEncoderParameterList(const rt::Text& format, EncoderParamList& out) const;
  bool SaveToFile(const rt::Text& path, const rt::Text& format = kBmpFormat,
                  const EncoderParamList* params = nullptr) const;
  bool SaveToFileW(const rt::Bytes& path, const rt::Text& format = kBmpFormat,
                   const EncoderParamList* params = nullptr) const;
  // Encodes into bytes; the format defaults to the image's own raw format.
  // The bytes are whatever the encoder wrote, also after a failure.
  rt::Bytes SaveToBytes(const std::optional<rt::Text>& format = std::nullopt,
                        const EncoderParamList* params = nullptr) const;
  bool SaveAdd(const EncoderParamList& params) const;
  bool SaveAddImage(const GdiImage& image, const EncoderParamList& params) const;
  int GetType() const;
  GdiSizeF GetPhysicalDimension() const;
  gdiplus::Status GetBounds(GdiRectF& rect, int& unit) const;
  std::uint32_t GetWidth() const;
  std::uint32_t GetHeight() const;
  float GetHorizontalResolution() const;
  float GetVerticalResolution() const;
  std::uint32_t GetFlags() const;
  rt::Text GetRawFormat() const;
  int GetPixelFormat() const;
  bool GetPalette(PaletteRecord& out) const;
  bool SetPalette(const PaletteRecord& palette);
  bool GetThumbnail(std::uint32_t width, std::uint32_t height, GdiImage& out) const;
  std::uint32_t GetFrameCount(const rt::Text& dimension) const;
  // The count; `out` is replaced by that many GUID texts.
  std::uint32_t GetFrameDimensions(std::vector<rt::Text>& out) const;
  bool SelectActiveFrame(const rt::Text& dimension, std::uint32_t index);
  bool RotateFlip(int type);
  // The frame delays (property item 0x5100), in hundredths of a second.
  bool GetFrameDelays(std::vector<std::int32_t>& out) const;
  bool GetPropertyItem(std::uint32_t id, PropertyItemRecord& out) const;
  bool SetPropertyItem(const PropertyItemRecord& item);
  bool RemovePropertyItem(std::uint32_t id);
  // The count (0 and `out` unchanged when it cannot be read).
  std::uint32_t GetPropertyIdList(std::vector<std::uint32_t>& out) const;

 protected:
  // The object's teardown: the class's own Dispose.
  void Finalize() { Dispose(); }
  HGlobalStream& SourceStream() { return source_; }

 private:
  GdiHandle image_ = nullptr;
  // Holds the bytes of the last LoadFromBytes as long as GDI+ may read them.
  HGlobalStream source_;
};
