#include "platform/gdiplus/image_stream.h"

#include "platform/codepage/codepage.h"
#include "platform/gdiplus/flat.h"
#include "platform/gdiplus/quiet.h"
#include "platform/imaging/image.h"
#include "platform/runtime/picture_file.h"

namespace gdiplus {
namespace {

// libgdiplus's callbacks carry no context, so the stream of the call in
// progress on this thread is kept here.
thread_local Stream* current = nullptr;

// The header is a look ahead: the decoder reads it again from the start.
int GetHeader(std::uint8_t* buffer, int size) {
  return size > 0 ? static_cast<int>(current->Peek(buffer, static_cast<std::size_t>(size))) : 0;
}

int GetBytes(std::uint8_t* buffer, int size, BOOL peek) {
  if (size <= 0) return 0;
  auto n = static_cast<std::size_t>(size);
  return static_cast<int>(peek ? current->Peek(buffer, n) : current->Read(buffer, n));
}

int PutBytes(std::uint8_t* buffer, int size) {
  return size > 0 ? static_cast<int>(current->Write(buffer, static_cast<std::size_t>(size))) : 0;
}

long Seek(int offset, int origin) { return static_cast<long>(current->Seek(offset, origin)); }

void Close() {}

long Size() { return static_cast<long>(current->Size()); }

using GetHeaderFn = int (*)(std::uint8_t*, int);
using GetBytesFn = int (*)(std::uint8_t*, int, BOOL);
using PutBytesFn = int (*)(std::uint8_t*, int);
using SeekFn = long (*)(int, int);
using CloseFn = void (*)();
using SizeFn = long (*)();

GDIPLUS_FLAT(GdipLoadImageFromDelegate_linux, GetHeaderFn, GetBytesFn, PutBytesFn, SeekFn, CloseFn, SizeFn,
             GpImage**);
GDIPLUS_FLAT(GdipSaveImageToDelegate_linux, GpImage*, GetBytesFn, PutBytesFn, SeekFn, CloseFn, SizeFn, const GUID*,
             const void*);

// Makes `stream` the callbacks' stream for one call.
class CurrentStream {
 public:
  explicit CurrentStream(Stream* stream) : previous_(current) { current = stream; }
  ~CurrentStream() { current = previous_; }

 private:
  Stream* previous_;
};

// What libgdiplus answers for bytes that are no picture.
constexpr Status kNoPicture = kOutOfMemory;

// libgdiplus counts a tiled TIFF's tiles from its height alone and reads that
// many offsets: a narrow, tall picture takes it past the table and ends the
// process. Such a file is kept from it like one the header check refuses.
bool Accepted(const Stream& stream) {
  const std::vector<std::uint8_t>& bytes = stream.Block()->bytes;
  if (stream.Position() >= bytes.size()) return false;
  const std::span<const std::uint8_t> picture = std::span<const std::uint8_t>(bytes).subspan(stream.Position());
  return img::CheckHeader(picture) && !img::HasTiledPages(picture);
}

Status LoadFile(const WCHAR* path, GpImage** image) {
  if (!path || !image) return kInvalidParameter;
  const std::string native = codepage::FromUtf16(codepage::kUtf8, std::u16string_view(path));
  HGlobal block = GlobalAlloc(0);
  block->bytes = rt::ReadPictureFileAt(native);
  Stream* stream = CreateStreamOnHGlobal(block, true);
  const Status status = GdipLoadImageFromStream(stream, image);
  stream->Release();
  return status;
}

}  // namespace

Status GdipLoadImageFromStream(Stream* stream, GpImage** image) {
  if (!stream || !image) return kInvalidParameter;
  if (!Accepted(*stream)) {
    *image = nullptr;
    return kNoPicture;
  }
  QuietStandardError quiet;
  CurrentStream use(stream);
  return GdipLoadImageFromDelegate_linux(&GetHeader, &GetBytes, &PutBytes, &Seek, &Close, &Size, image);
}

// libgdiplus applies no colour management, so the ICM forms load alike.
Status GdipLoadImageFromStreamICM(Stream* stream, GpImage** image) { return GdipLoadImageFromStream(stream, image); }

// A decoded picture is a bitmap in libgdiplus.
Status GdipCreateBitmapFromStream(Stream* stream, GpBitmap** bitmap) { return GdipLoadImageFromStream(stream, bitmap); }

Status GdipCreateBitmapFromStreamICM(Stream* stream, GpBitmap** bitmap) {
  return GdipLoadImageFromStream(stream, bitmap);
}

Status GdipLoadImageFromFile(const WCHAR* path, GpImage** image) { return LoadFile(path, image); }

Status GdipLoadImageFromFileICM(const WCHAR* path, GpImage** image) { return LoadFile(path, image); }

Status GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap) { return LoadFile(path, bitmap); }

Status GdipCreateBitmapFromFileICM(const WCHAR* path, GpBitmap** bitmap) { return LoadFile(path, bitmap); }

Status GdipSaveImageToStream(GpImage* image, Stream* stream, const GUID* encoder, const void* params) {
  if (!stream) return kInvalidParameter;
  QuietStandardError quiet;
  CurrentStream use(stream);
  return GdipSaveImageToDelegate_linux(image, &GetBytes, &PutBytes, &Seek, &Close, &Size, encoder, params);
}

}  // namespace gdiplus
