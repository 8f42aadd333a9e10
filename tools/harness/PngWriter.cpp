/*
 * Saves an RGBA frame as a PNG through libpng. WritePng checks the pixel buffer against the size,
 * builds a table of row pointers into the caller's pixels, opens the file and passes everything to
 * Encode. Encode makes all the libpng calls inside a frame with no destructors, because libpng
 * reports errors by long jump. If encoding or closing fails, the partly written file is removed.
 */
#include "tools/harness/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <system_error>

namespace vorn2 {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by long jump: nothing with a destructor may live in
// this frame between setjmp and the end of the write.
bool Encode(std::FILE* file, uint32_t width, uint32_t height, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is made only when the write struct exists. One test of info covers a failure
    // of either call.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns nonzero when libpng jumps back after an error; both structs are freed and the
    // write is reported as failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The filler setting tells libpng that each input pixel has a fourth byte after RGB, which it
    // drops when writing. This lets RGBA rows feed an RGB image.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
              std::string& error)
{
    // The buffer must hold exactly four bytes a pixel: 640 by 480 needs 1228800 bytes. A zero
    // width or height also fails.
    if (width == 0 || height == 0 || rgba.size() != size_t(width) * height * 4) {
        error = "no picture to write";
        return false;
    }
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data() + size_t(y) * width * 4);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot open " + path.string() + " for writing";
        return false;
    }
    bool written = Encode(file.get(), width, height, rows);
    // release() stops the unique_ptr from closing the file a second time. fclose is checked
    // because buffered data is written out at close. It comes first in the expression, so it runs
    // even when Encode failed.
    written = std::fclose(file.release()) == 0 && written;
    if (!written) {
        std::error_code ignored;
        // The error_code overload of remove does not throw, so a remove that fails still lets the
        // "cannot write" error come back.
        std::filesystem::remove(path, ignored);
        error = "cannot write " + path.string();
    }
    return written;
}

} // namespace vorn2
