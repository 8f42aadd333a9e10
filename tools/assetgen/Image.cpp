/*
 * Keeps an RGBA picture as a row-major pixel vector and draws on it with integer rasterisers.
 * Rectangles, gradients, ellipses, triangles and the glyph font all go through Blend, which clips
 * and composites straight alpha, while Line and Paste write through Set and replace pixels
 * outright. The finished picture leaves through WritePng, which hands libpng row pointers straight
 * into the pixel vector, or through WriteBmp, which builds the whole file in memory. At returns
 * transparent black outside the picture, so a read past the edge acts as an empty pixel.
 */
#include "tools/assetgen/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace vorn2 {
namespace {

// 5 x 7 glyphs, one row a byte, bit 4 the leftmost column.
struct Glyph {
  char ch;
  // DrawText tests bits 4 down to 0 for columns 0 to 4, so bits above bit 4 are never drawn.
  uint8_t rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
};

// A linear search that returns null for any character missing from the table; DrawText leaves such
// characters blank.
const Glyph* FindGlyph(char ch) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.ch == ch) return &glyph;
  }
  return nullptr;
}

} // namespace

// Weights b by numerator/denominator and a by the rest, truncating: Mix(black, white, 1, 2) gives
// 127 per channel, and numerator 0 or numerator equal to denominator returns a or b exactly.
Rgba Mix(Rgba a, Rgba b, int numerator, int denominator) {
  auto mix = [&](uint8_t x, uint8_t y) { return uint8_t((x * (denominator - numerator) + y * numerator) / denominator); };
  return Rgba{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

Image::Image(int width, int height, Rgba fill) : width(width), height(height), pixels(size_t(width) * size_t(height), fill) {}

Rgba Image::At(int x, int y) const {
  // Out of range yields the default Rgba, all zero, so Paste copies transparent pixels for any
  // source position that has none.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void Image::Set(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
}

void Image::Blend(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  Rgba& dst = pixels[size_t(y) * size_t(width) + size_t(x)];
  // An opaque source, or an empty destination, is copied as it is; on a clear canvas, drawing
  // therefore lays down exact colours with no mixing.
  if (colour.a == 255 || dst.a == 0) {
    dst = colour;
    return;
  }
  // A fully transparent source never changes a pixel that has coverage, and from here on outAlpha
  // is at least colour.a, which is at least 1, so the divisor below is never zero.
  if (colour.a == 0) return;
  // Source-over with straight alpha.
  int outAlpha = colour.a + dst.a * (255 - colour.a) / 255;
  // For example, source alpha 128 over destination alpha 255 gives outAlpha 128 + 255*127/255 =
  // 255, and each channel is (s*128*255 + d*255*127) / (255*255).
  auto channel = [&](uint8_t d, uint8_t s) {
    int value = (s * colour.a * 255 + d * dst.a * (255 - colour.a)) / (outAlpha * 255);
    return uint8_t(std::min(value, 255));
  };
  dst = Rgba{channel(dst.r, colour.r), channel(dst.g, colour.g), channel(dst.b, colour.b), uint8_t(outAlpha)};
}

void Image::FillRect(int x, int y, int w, int h, Rgba colour) {
  // A zero or negative width or height draws nothing, and clipping happens per pixel inside Blend.
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) Blend(i, j, colour);
  }
}

void Image::FrameRect(int x, int y, int w, int h, Rgba colour, int thickness) {
  // The two side strips start below the top strip and end above the bottom one, so no corner pixel
  // is blended twice; a doubled corner would look darker with translucent colours.
  FillRect(x, y, w, thickness, colour);
  FillRect(x, y + h - thickness, w, thickness, colour);
  FillRect(x, y + thickness, thickness, h - 2 * thickness, colour);
  FillRect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, colour);
}

void Image::VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
  for (int j = 0; j < h; ++j) {
    // Row j gets j/(h-1) of the way to bottom, so the first row is exactly top and the last is
    // exactly bottom; max keeps a one-row gradient from dividing by zero.
    Rgba colour = Mix(top, bottom, j, std::max(h - 1, 1));
    for (int i = 0; i < w; ++i) Blend(x + i, y + j, colour);
  }
}

void Image::FillEllipse(int cx, int cy, int rx, int ry, Rgba colour) {
  if (rx <= 0 || ry <= 0) return;
  // A pixel centre (dx + 0.5, dy + 0.5) lies inside when (dx/rx)^2 + (dy/ry)^2 <= 1,
  // tested in integers scaled by 4 rx^2 ry^2.
  const int64_t rx2 = int64_t(rx) * rx, ry2 = int64_t(ry) * ry;
  // Covers cx-rx to cx+rx-1 and cy-ry to cy+ry-1, so the centre lies on a pixel corner. With rx =
  // ry = 1, every px and py is ±1, 1 + 1 <= 4 holds, and a 2 x 2 block is filled.
  for (int dy = -ry; dy < ry; ++dy) {
    for (int dx = -rx; dx < rx; ++dx) {
      int64_t px = 2 * dx + 1, py = 2 * dy + 1;
      if (px * px * ry2 + py * py * rx2 <= 4 * rx2 * ry2) Blend(cx + dx, cy + dy, colour);
    }
  }
}

void Image::Line(int x0, int y0, int x1, int y1, Rgba colour, int thickness) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  // The pen is a thickness-square stamp; with thickness 2, half is 1 and the stamp covers x0-1 to
  // x0.
  const int half = thickness / 2;
  for (;;) {
    for (int j = 0; j < thickness; ++j) {
      // Set replaces pixels rather than blending them, so overlapping stamps do not pile up alpha,
      // and a translucent line writes its own alpha over whatever was there.
      for (int i = 0; i < thickness; ++i) Set(x0 - half + i, y0 - half + j, colour);
    }
    // The test follows the stamp, so both end points are drawn.
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Image::FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba colour) {
  const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return int64_t(bx - ax) * (py - ay) - int64_t(by - ay) * (px - ax);
  };
  // Doubled coordinates so that pixel centres are integers.
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      // Doubling every coordinate puts the pixel centre (x + 0.5, y + 0.5) on the integer grid, so
      // the edge products stay exact.
      int px = 2 * x + 1, py = 2 * y + 1;
      int64_t e0 = edge(2 * x0, 2 * y0, 2 * x1, 2 * y1, px, py);
      int64_t e1 = edge(2 * x1, 2 * y1, 2 * x2, 2 * y2, px, py);
      int64_t e2 = edge(2 * x2, 2 * y2, 2 * x0, 2 * y0, px, py);
      // Accepting all-non-negative or all-non-positive fills the triangle in either winding order,
      // and pixels whose centres lie on an edge are included.
      if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Blend(x, y, colour);
    }
  }
}

void Image::DrawText(int x, int y, const char* text, Rgba colour, int scale) {
  // The pen advances 6 * scale per character, one column of spacing after the 5-column glyph, and
  // it also advances over characters without a glyph.
  for (; *text; ++text, x += 6 * scale) {
    const Glyph* glyph = FindGlyph(*text);
    if (!glyph) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        // At scale 2, each lit bit becomes a 2 x 2 block.
        if (glyph->rows[row] & (0x10 >> col)) FillRect(x + col * scale, y + row * scale, scale, scale, colour);
      }
    }
  }
}

void Image::DrawOutlinedText(int x, int y, const char* text, Rgba colour, Rgba outline, int scale) {
  static constexpr int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // The outline copies are offset by one pixel whatever the scale, and the text is drawn last so
  // that it lies over them.
  for (const auto& offset : kOffsets) DrawText(x + offset[0], y + offset[1], text, outline, scale);
  DrawText(x, y, text, colour, scale);
}

void Image::Paste(const Image& source, int x, int y) {
  for (int j = 0; j < source.height; ++j) {
    // Goes through At and Set, so source pixels, alpha included, replace the destination without
    // blending, and parts outside either picture are skipped.
    for (int i = 0; i < source.width; ++i) Set(x + i, y + j, source.At(i, j));
  }
}

bool Image::WritePng(const std::filesystem::path& path) const {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // Each row pointer aims into the pixel vector itself, which relies on Rgba being four
  // consecutive bytes in r, g, b, a order to match 8-bit RGB_ALPHA.
  for (int y = 0; y < height; ++y) rows[size_t(y)] = reinterpret_cast<png_bytep>(const_cast<Rgba*>(&pixels[size_t(y) * size_t(width)]));
  // A libpng error jumps back here; both structs are freed and the write reports failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  // Fixed settings and no time chunk: the same pixels always give the same bytes.
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result reflects whether the buffered bytes reached the file; unique_ptr closes the file
  // afterwards.
  return std::fflush(file.get()) == 0;
}

bool Image::WriteBmp(const std::filesystem::path& path) const {
  // Rounds each 3-byte-per-pixel row up to a multiple of 4: width 5 gives 15 bytes, padded to 16.
  const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * uint32_t(height);
  // The 54 bytes are the 14-byte file header and the 40-byte info header; the vector starts
  // zeroed, so the compression field and the row padding stay 0.
  std::vector<uint8_t> data(54 + imageBytes, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    data[at] = uint8_t(v);
    data[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, uint32_t(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  // A positive height marks the rows as stored bottom-up.
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < height; ++y) {
    // Picture row y goes to file row height-1-y, and each pixel is written in blue, green, red
    // order.
    uint8_t* row = &data[54 + size_t(height - 1 - y) * rowBytes];
    for (int x = 0; x < width; ++x) {
      Rgba p = At(x, y);
      row[x * 3] = p.b;
      row[x * 3 + 1] = p.g;
      row[x * 3 + 2] = p.r;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

} // namespace vorn2
