/*
 * Wraps one GDI+ image handle, kept in image_, and turns each member into a flat GDI+ call whose
 * status goes to StoreGdipStatus and comes back as a bool or as the value read. The load members
 * write image_ and publish it with SetNativeHandle. LoadFromBytes also keeps its stream in
 * source_, and Dispose releases that stream before it disposes the image. Encoder parameters,
 * palettes and property items cross as records: ParamBlock, SetPalette and SetPropertyItem pack
 * records into flat blocks, and the matching getters unpack GDI+'s flat buffers into records.
 * Format and dimension GUIDs travel as text and are converted at each call.
 */
#include "graphics/gdi_image.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/flat_image.h"
#include "platform/gdiplus/image_stream.h"

using namespace gdiplus;

namespace {

// The flat EncoderParameters block of a parameter list; the value bytes stay
// with the list.
class ParamBlock {
 public:
  // The entries' value pointers point into each record's value bytes, so the list must outlive
  // every GDI+ call that uses Get().
  explicit ParamBlock(const EncoderParamList* list) {
    // A null list leaves bytes_ empty, so Get() returns nullptr and GDI+ gets no parameters.
    if (!list) return;
    // GDI+ reads `count` parameters; any the array lacks are left zero.
    std::size_t n = std::max<std::size_t>(list->count, list->parameters.size());
    // The block holds the header plus n zeroed entries. For example, count 3 with two parameters
    // gives room for three entries, and the third stays zero.
    bytes_.assign(kEncoderParametersHeader + n * sizeof(EncoderParameter), 0);
    // The count goes first in the header; the entry array starts at kEncoderParametersHeader.
    std::memcpy(bytes_.data(), &list->count, sizeof list->count);
    for (std::size_t i = 0; i < list->parameters.size(); ++i) {
      const auto& r = list->parameters[i];
      // An empty value passes a null pointer instead of the data() of an empty vector.
      EncoderParameter p{GuidFromBytes(TextToGuid(r.guid)), r.numberOfValues, r.type,
                         r.value.empty() ? nullptr : const_cast<std::uint8_t*>(r.value.data())};
      // Each entry is copied with memcpy at header plus i entries, so the byte buffer needs no
      // alignment.
      std::memcpy(bytes_.data() + kEncoderParametersHeader + i * sizeof p, &p, sizeof p);
    }
  }
  const void* Get() const { return bytes_.empty() ? nullptr : bytes_.data(); }

 private:
  rt::Bytes bytes_;
};

// Bytes per value of an encoder parameter of `type`; 0 for unknown types.
std::size_t ValueSize(std::uint32_t type) {
  // Type codes not listed give 0, and GetEncoderParameterList then copies no value bytes for that
  // parameter.
  switch (type) {
    case 1: case 2: case 7: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: case 6: return 8;
    case 8: return 16;
    default: return 0;
  }
}

// The format text is first mapped to its encoder's CLSID text, then parsed into a GUID.
GUID EncoderOf(const rt::Text& format) { return GuidFromBytes(TextToGuid(FindEncoderClsid(format))); }

// The returned pointer is only valid while the UTF-16 bytes it came from are alive.
const WCHAR* Wide(const rt::Bytes& utf16) { return Utf16Data(utf16); }

}  // namespace

GdiImage::~GdiImage() { Finalize(); }

bool GdiImage::Dispose() {
  if (!image_) return false;
  source_.Release();
  // The source stream is released first, then the image is disposed; the handle is cleared even
  // when disposal fails.
  Status status = GdipDisposeImage(image_);
  StoreGdipStatus(status);
  SetNativeHandle(nullptr);
  return status == kOk;
}

bool GdiImage::LoadFromFile(const rt::Text& path, bool colourManaged) {
  return LoadFromFileW(GdiTextToUtf16(path), colourManaged);
}

bool GdiImage::LoadFromFileW(const rt::Bytes& path, bool colourManaged) {
  // The handle is published whatever the status, so after a failure it holds whatever GDI+ left in
  // image_.
  Status status = colourManaged ? GdipLoadImageFromFileICM(Wide(path), &image_) : GdipLoadImageFromFile(Wide(path), &image_);
  StoreGdipStatus(status);
  SetNativeHandle(image_);
  return status == kOk;
}

bool GdiImage::LoadFromBytes(const rt::Bytes& bytes, bool colourManaged) {
  // The stream over the bytes is kept in source_ rather than in a local, so it outlives this call.
  Stream* stream = source_.Create(bytes);
  Status status = colourManaged ? GdipLoadImageFromStreamICM(stream, &image_) : GdipLoadImageFromStream(stream, &image_);
  StoreGdipStatus(status);
  SetNativeHandle(image_);
  return status == kOk;
}

bool GdiImage::Clone(GdiImage& out) const {
  GpImage* clone = nullptr;
  // The clone is a separate handle that out takes over; this image is left untouched.
  Status status = GdipCloneImage(image_, &clone);
  StoreGdipStatus(status);
  // out receives the handle even on failure, when it is whatever GDI+ left in clone (initially
  // null).
  out.SetNativeHandle(clone);
  return status == kOk;
}

bool GdiImage::GetEncoderParameterList(const rt::Text& format, EncoderParamList& out) const {
  GUID clsid = EncoderOf(format);
  UINT size = 0;
  // On either failed call, out is left untouched.
  if (!GdipOk(GdipGetEncoderParameterListSize(image_, &clsid, &size))) return false;
  // uint64 words keep the buffer 8-byte aligned and round up. For example, size 100 gives 13
  // words, or 104 bytes.
  std::vector<std::uint64_t> buffer(size / 8 + 1, 0);
  if (!GdipOk(GdipGetEncoderParameterList(image_, &clsid, size, buffer.data()))) return false;
  const auto* base = reinterpret_cast<const std::uint8_t*>(buffer.data());
  std::uint32_t count = 0;
  // Reading the count with memcpy avoids an unaligned or aliased read of the header.
  std::memcpy(&count, base, sizeof count);
  out.count = count;
  out.parameters.assign(count, EncoderParamRecord{});
  for (std::uint32_t i = 0; i < count; ++i) {
    EncoderParameter p;
    std::memcpy(&p, base + kEncoderParametersHeader + i * sizeof p, sizeof p);
    auto& r = out.parameters[i];
    r.guid = GuidToText(GuidBytes(p.guid));
    r.numberOfValues = p.numberOfValues;
    r.type = p.type;
    // The byte count is numberOfValues times the element size. For example, 3 values of type 4
    // give 12 bytes.
    std::size_t bytes = static_cast<std::size_t>(p.numberOfValues) * ValueSize(p.type);
    // The value is copied out of the buffer because its pointer refers to memory freed when buffer
    // goes out of scope.
    if (p.value && bytes > 0) {
      const auto* v = static_cast<const std::uint8_t*>(p.value);
      r.value.assign(v, v + bytes);
    }
  }
  return true;
}

bool GdiImage::SaveToFile(const rt::Text& path, const rt::Text& format, const EncoderParamList* params) const {
  return SaveToFileW(GdiTextToUtf16(path), format, params);
}

bool GdiImage::SaveToFileW(const rt::Bytes& path, const rt::Text& format, const EncoderParamList* params) const {
  GUID clsid = EncoderOf(format);
  // The block lives until after the save, so the entry and value pointers stay valid during the
  // call.
  ParamBlock block(params);
  return GdipOk(GdipSaveImageToFile(image_, Wide(path), &clsid, block.Get()));
}

rt::Bytes GdiImage::SaveToBytes(const std::optional<rt::Text>& format, const EncoderParamList* params) const {
  HGlobalStream stream;
  // Without a format, the image's own raw-format GUID text is used for the encoder lookup.
  GUID clsid = EncoderOf(format ? *format : GetRawFormat());
  // The stream is created before the encoder writes to it; the failure status is only recorded,
  // not returned.
  stream.Create();
  ParamBlock block(params);
  StoreGdipStatus(GdipSaveImageToStream(image_, stream.GetStream(), &clsid, block.Get()));
  return stream.GetAllBytes();
}

bool GdiImage::SaveAdd(const EncoderParamList& params) const {
  ParamBlock block(&params);
  // In GDI+ this appends a frame to the file or stream opened by an earlier multi-frame save of
  // this image, so it must follow that save.
  return GdipOk(GdipSaveAdd(image_, block.Get()));
}

bool GdiImage::SaveAddImage(const GdiImage& image, const EncoderParamList& params) const {
  ParamBlock block(&params);
  // Adds the other image as the next frame of that earlier save.
  return GdipOk(GdipSaveAddImage(image_, image.GetNativeHandle(), block.Get()));
}

int GdiImage::GetType() const {
  int type = 0;
  // type starts at zero, so a failed call returns 0 unless GDI+ wrote to it; the status is in
  // LastGdipStatus.
  StoreGdipStatus(GdipGetImageType(image_, &type));
  return type;
}

GdiSizeF GdiImage::GetPhysicalDimension() const {
  GdiSizeF size{0, 0};
  // A failure always yields 0 by 0, whatever GDI+ wrote.
  if (!GdipOk(GdipGetImageDimension(image_, &size.width, &size.height))) size = {0, 0};
  return size;
}

Status GdiImage::GetBounds(GdiRectF& rect, int& unit) const {
  return StoreGdipStatus(GdipGetImageBounds(image_, &rect, &unit));
}

std::uint32_t GdiImage::GetWidth() const {
  UINT width = 0;
  StoreGdipStatus(GdipGetImageWidth(image_, &width));
  return width;
}

std::uint32_t GdiImage::GetHeight() const {
  UINT height = 0;
  StoreGdipStatus(GdipGetImageHeight(image_, &height));
  return height;
}

float GdiImage::GetHorizontalResolution() const {
  REAL dpi = 0;
  StoreGdipStatus(GdipGetImageHorizontalResolution(image_, &dpi));
  return dpi;
}

float GdiImage::GetVerticalResolution() const {
  REAL dpi = 0;
  StoreGdipStatus(GdipGetImageVerticalResolution(image_, &dpi));
  return dpi;
}

std::uint32_t GdiImage::GetFlags() const {
  UINT flags = 0;
  StoreGdipStatus(GdipGetImageFlags(image_, &flags));
  return flags;
}

rt::Text GdiImage::GetRawFormat() const {
  GUID format{};
  // The GUID is zero-initialised, so a failed read converts a zero GUID to text.
  StoreGdipStatus(GdipGetImageRawFormat(image_, &format));
  return GuidToText(GuidBytes(format));
}

int GdiImage::GetPixelFormat() const {
  int format = 0;
  StoreGdipStatus(GdipGetImagePixelFormat(image_, &format));
  return format;
}

bool GdiImage::GetPalette(PaletteRecord& out) const {
  int size = 0;
  if (!GdipOk(GdipGetImagePaletteSize(image_, &size))) return false;
  // The buffer is in 32-bit words and holds at least the 8-byte flags-and-count header. For
  // example, size 1032 gives 259 words.
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(std::max(size, 8)) / 4 + 1, 0);
  Status status = StoreGdipStatus(GdipGetImagePalette(image_, buffer.data(), size));
  // The header fields are read even after a failed get; they are zero then unless GDI+ wrote to
  // them.
  out.flags = buffer[0];
  out.count = buffer[1];
  out.entries.assign(out.count, 0);
  // Only the entries that fit after the 8-byte header are copied. For example, count 256 with size
  // 1032 gives (1032-8)/4 = 256; size 0 gives 0 entries, and the rest stay zero.
  std::size_t entries = std::min<std::size_t>(out.count, (static_cast<std::size_t>(std::max(size, 8)) - 8) / 4);
  std::copy_n(buffer.begin() + 2, entries, out.entries.begin());
  return status == kOk;
}

bool GdiImage::SetPalette(const PaletteRecord& palette) {
  // Flags, count, then the entries; GDI+ reads `count` of them.
  std::vector<std::uint32_t> block(2 + std::max<std::size_t>(palette.count, palette.entries.size()), 0);
  block[0] = palette.flags;
  block[1] = palette.count;
  // Count 4 with two entries gives a block of six words, the last two zero. Entries beyond count
  // are still copied.
  std::copy(palette.entries.begin(), palette.entries.end(), block.begin() + 2);
  return GdipOk(GdipSetImagePalette(image_, block.data()));
}

bool GdiImage::GetThumbnail(std::uint32_t width, std::uint32_t height, GdiImage& out) const {
  GpImage* thumbnail = nullptr;
  // The null callback and data mean the thumbnail creation cannot be aborted.
  Status status = GdipGetImageThumbnail(image_, width, height, &thumbnail, nullptr, nullptr);
  StoreGdipStatus(status);
  out.SetNativeHandle(thumbnail);
  return status == kOk;
}

std::uint32_t GdiImage::GetFrameCount(const rt::Text& dimension) const {
  GUID guid = GuidFromBytes(TextToGuid(dimension));
  UINT count = 0;
  StoreGdipStatus(GdipImageGetFrameCount(image_, &guid, &count));
  return count;
}

std::uint32_t GdiImage::GetFrameDimensions(std::vector<rt::Text>& out) const {
  UINT count = 0;
  // On failure, 0 is returned and out is not cleared.
  if (!GdipOk(GdipImageGetFrameDimensionsCount(image_, &count))) return 0;
  std::vector<GUID> list(count);
  StoreGdipStatus(GdipImageGetFrameDimensionsList(image_, ArrayBlock(list), count));
  // out is replaced only after the list has been read, even if that read failed.
  out.clear();
  for (const auto& g : list) out.push_back(GuidToText(GuidBytes(g)));
  return count;
}

bool GdiImage::SelectActiveFrame(const rt::Text& dimension, std::uint32_t index) {
  GUID guid = GuidFromBytes(TextToGuid(dimension));
  return GdipOk(GdipImageSelectActiveFrame(image_, &guid, index));
}

bool GdiImage::RotateFlip(int type) { return GdipOk(GdipImageRotateFlip(image_, type)); }

bool GdiImage::GetFrameDelays(std::vector<std::int32_t>& out) const {
  PropertyItemRecord item;
  if (!GetPropertyItem(0x5100, item)) return false;
  // Each delay is 4 bytes. For example, 40 value bytes give 10 delays; trailing bytes under 4 are
  // dropped.
  out.assign(item.value.size() / 4, 0);
  std::memcpy(out.data(), item.value.data(), out.size() * 4);
  return true;
}

bool GdiImage::GetPropertyItem(std::uint32_t id, PropertyItemRecord& out) const {
  UINT size = 0;
  if (!GdipOk(GdipGetPropertyItemSize(image_, id, &size))) return false;
  // The buffer is at least one PropertyItem long, so the header fields can be read even when size
  // is smaller; uint64 words keep it aligned.
  std::vector<std::uint64_t> buffer(std::max<std::size_t>(size, sizeof(PropertyItem)) / 8 + 1, 0);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  Status status = StoreGdipStatus(GdipGetPropertyItem(image_, id, size, item));
  out.id = item->id;
  out.length = item->length;
  out.type = item->type;
  // The value follows the item's header in the same buffer.
  std::size_t room = size > sizeof(PropertyItem) ? size - sizeof(PropertyItem) : 0;
  // The copy is capped by the room actually returned. For example, size equal to the header plus
  // 12 and length 20 copies 12 bytes.
  std::size_t n = std::min<std::size_t>(item->length, room);
  const auto* value = reinterpret_cast<const std::uint8_t*>(buffer.data()) + sizeof(PropertyItem);
  out.value.assign(value, value + n);
  return status == kOk;
}

bool GdiImage::SetPropertyItem(const PropertyItemRecord& item) {
  // GDI+ reads `length` bytes of the value; any the record lacks are zero.
  rt::Bytes value(std::max<std::size_t>(item.length, item.value.size()), 0);
  std::copy(item.value.begin(), item.value.end(), value.begin());
  // The value points into the local copy, which stays alive through the set call; the type is
  // narrowed to 16 bits.
  PropertyItem flat{item.id, item.length, static_cast<std::uint16_t>(item.type), value.empty() ? nullptr : value.data()};
  return GdipOk(GdipSetPropertyItem(image_, &flat));
}

bool GdiImage::RemovePropertyItem(std::uint32_t id) { return GdipOk(GdipRemovePropertyItem(image_, id)); }

std::uint32_t GdiImage::GetPropertyIdList(std::vector<std::uint32_t>& out) const {
  UINT count = 0;
  if (!GdipOk(GdipGetPropertyCount(image_, &count))) return 0;
  // out is sized to count before the list is read, so a failed read leaves count zeros.
  out.assign(count, 0);
  StoreGdipStatus(GdipGetPropertyIdList(image_, count, ArrayBlock(out)));
  return count;
}
