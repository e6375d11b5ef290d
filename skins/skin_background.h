// A custom background: the user's picture fitted to the page control on its
// own average colour, its edges faded into that colour.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/runtime/types.h"
#include "graphics/gdi_records.h"

// Composes `picture` to the size of the main page control and makes it the
// control's background.
void ComposeSkinBackground(const rt::Bytes& picture);

// The mean colour (red | green << 8 | blue << 16) of the picture's 25 x 25
// nearest-pixel reduction; 0 when it does not decode.
std::uint32_t AverageColor(const rt::Bytes& picture);

// Draws `picture` into a width x height bitmap (see the fit rule in the
// source) and encodes it: a 24-bit BMP, or with `wide` a 32-bit PNG. `fill`
// is the ground colour, -1 for none; `backdrop` is stretched over the box
// before the picture.
rt::Bytes FitPictureToBox(int width, int height, const rt::Bytes& picture, std::int64_t fill,
                          const std::optional<rt::Bytes>& backdrop = std::nullopt, bool wide = false);

// GDI+'s alpha << 24 | red << 16 | green << 8 | blue of a colour value.
std::uint32_t ColorToArgb(std::int64_t colour, std::uint8_t alpha = 255);

GdiPointF MakePointRecord(float x, float y);
