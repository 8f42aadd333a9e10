#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vorn2 {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba MakeRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Rgba{r, g, b, a}; }

// RGBA picture with the few drawing operations the generated art needs.
// Everything is integer or correctly rounded arithmetic, so the pixels come
// out the same on every machine.
class Image {
public:
  Image(int width, int height, Rgba fill = {});

  int Width() const { return width; }
  int Height() const { return height; }
  Rgba At(int x, int y) const;

  // Blends colour over the pixel (source-over); pixels outside are ignored.
  void Blend(int x, int y, Rgba colour);
  void Set(int x, int y, Rgba colour);

  void FillRect(int x, int y, int w, int h, Rgba colour);
  void FrameRect(int x, int y, int w, int h, Rgba colour, int thickness = 1);
  void VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
  void FillEllipse(int cx, int cy, int rx, int ry, Rgba colour);
  void FillCircle(int cx, int cy, int r, Rgba colour) { FillEllipse(cx, cy, r, r, colour); }
  void Line(int x0, int y0, int x1, int y1, Rgba colour, int thickness = 1);
  void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba colour);
  // Draws text of digits and a few signs in the built-in 5 x 7 font.
  void DrawText(int x, int y, const char* text, Rgba colour, int scale = 1);
  // Like DrawText with a one-pixel dark outline around every glyph.
  void DrawOutlinedText(int x, int y, const char* text, Rgba colour, Rgba outline, int scale = 1);

  // Copies another picture with its top-left corner at (x, y), clipped.
  void Paste(const Image& source, int x, int y);

  bool WritePng(const std::filesystem::path& path) const;
  // Uncompressed bottom-up 24-bit BMP; alpha is dropped.
  bool WriteBmp(const std::filesystem::path& path) const;

private:
  int width;
  int height;
  std::vector<Rgba> pixels;
};

Rgba Mix(Rgba a, Rgba b, int numerator, int denominator);

} // namespace vorn2
