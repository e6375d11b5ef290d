// Loading and saving images over our memory streams. libgdiplus does not read
// COM streams; these functions serve the flat API's stream functions through
// its callback-based load and save functions. A picture reaches libgdiplus
// only when the image library's header check accepts it: libgdiplus trusts
// the sizes a file claims and keeps what it allocated for a picture it then
// fails to load. A refused picture loads as data that is no picture does.
#pragma once
#include "platform/gdiplus/memory_stream.h"
#include "platform/gdiplus/types.h"

namespace gdiplus {

// The image is decoded whole from the stream's position on, so the stream is
// not read again once the call returns.
Status GdipLoadImageFromStream(Stream* stream, GpImage** image);
Status GdipLoadImageFromStreamICM(Stream* stream, GpImage** image);
Status GdipCreateBitmapFromStream(Stream* stream, GpBitmap** bitmap);
Status GdipCreateBitmapFromStreamICM(Stream* stream, GpBitmap** bitmap);
// Files are read whole (regular files of a bounded size only) and loaded as
// from a stream.
Status GdipLoadImageFromFile(const WCHAR* path, GpImage** image);
Status GdipLoadImageFromFileICM(const WCHAR* path, GpImage** image);
Status GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap);
Status GdipCreateBitmapFromFileICM(const WCHAR* path, GpBitmap** bitmap);
// Encodes at the stream's position; `params` is a flat EncoderParameters block.
Status GdipSaveImageToStream(GpImage* image, Stream* stream, const GUID* encoder, const void* params);

}  // namespace gdiplus
