#include "graphics/ImageLoader.h"

#include "platform/DataPath.h"
#include "platform/DiskFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace vorn2 {

namespace {

bool AcceptableSize(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide;
}

void Allocate(GfxImage& image, uint32_t width, uint32_t height)
{
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

HRESULT Refuse(GfxImage& image)
{
    image = GfxImage();
    return E_FAIL;
}

// ---- BMP ----

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t BmpRgb = 0;
constexpr uint32_t BmpRunLength8 = 1;
constexpr uint32_t BmpRunLength4 = 2;
constexpr uint32_t BmpBitFields = 3;
constexpr uint32_t BmpAlphaBitFields = 6;

// One channel described by a bit mask, widened to 8 bits.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit MaskChannel(uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        int width = 0;
        while (shift + width < 32 && ((mask >> (shift + width)) & 1u))
            ++width;
        max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; // the lowest run of set bits
    }

    uint8_t Extract(uint32_t pixel, uint8_t absent) const
    {
        if (max == 0)
            return absent;
        uint64_t value = (pixel >> shift) & max;
        return static_cast<uint8_t>((value * 255u + max / 2) / max);
    }
};

struct BmpLayout {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {};
    std::vector<uint8_t> palette; // R, G, B, A entries
};

bool ReadBmpPalette(const uint8_t* bytes, size_t size, size_t at, size_t entrySize, uint32_t count, BmpLayout& layout)
{
    if (at > size || count > (size - at) / entrySize)
        return false;
    layout.palette.resize(static_cast<size_t>(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + at + i * entrySize;
        layout.palette[i * 4 + 0] = entry[2];
        layout.palette[i * 4 + 1] = entry[1];
        layout.palette[i * 4 + 2] = entry[0];
        layout.palette[i * 4 + 3] = 255;
    }
    return true;
}

bool ReadBmpHeader(const uint8_t* bytes, size_t size, BmpLayout& layout)
{
    if (size < 14 + 12)
        return false;
    uint32_t headerSize = ReadU32(bytes + 14);
    if (headerSize > size - 14)
        return false;
    size_t after = 14 + static_cast<size_t>(headerSize);
    if (headerSize == 12) { // the old OS/2 header with 3-byte palette entries
        layout.width = ReadU16(bytes + 18);
        layout.height = ReadU16(bytes + 20);
        layout.bitCount = ReadU16(bytes + 24);
        layout.compression = BmpRgb;
        if (layout.bitCount <= 8)
            return ReadBmpPalette(bytes, size, after, 3, 1u << layout.bitCount, layout);
        return true;
    }
    if (headerSize < 40)
        return false;
    layout.width = static_cast<int32_t>(ReadU32(bytes + 18));
    int32_t height = static_cast<int32_t>(ReadU32(bytes + 22));
    layout.topDown = height < 0;
    layout.height = layout.topDown ? -static_cast<int64_t>(height) : height;
    layout.bitCount = ReadU16(bytes + 28);
    layout.compression = ReadU32(bytes + 30);
    uint32_t colours = ReadU32(bytes + 46);
    if (layout.compression == BmpBitFields || layout.compression == BmpAlphaBitFields) {
        size_t maskCount = layout.compression == BmpAlphaBitFields ? 4 : 3;
        size_t maskAt = 54;
        if (headerSize == 40) { // the masks follow the header
            if (after + maskCount * 4 > size)
                return false;
            after += maskCount * 4;
        } else if (headerSize >= 56) {
            maskCount = 4;
        }
        if (maskAt + maskCount * 4 > size)
            return false;
        for (size_t i = 0; i < maskCount; ++i)
            layout.masks[i] = ReadU32(bytes + maskAt + i * 4);
    } else if (layout.compression != BmpRgb && layout.compression != BmpRunLength8 &&
               layout.compression != BmpRunLength4) {
        return false; // embedded JPEG and PNG are not read
    }
    if (layout.bitCount <= 8) {
        uint32_t limit = 1u << layout.bitCount;
        if (colours == 0 || colours > limit)
            colours = limit;
        return ReadBmpPalette(bytes, size, after, 4, colours, layout);
    }
    return true;
}

void PutPaletteColour(const BmpLayout& layout, uint32_t index, uint8_t* dst)
{
    if (index < layout.palette.size() / 4)
        std::memcpy(dst, &layout.palette[index * 4], 4);
    else
        dst[3] = 255;
}

// Every pixel in the colour of palette entry 0, copied in doubling blocks:
// a picture may hold hundreds of megabytes.
void FillWithFirstEntry(const BmpLayout& layout, GfxImage& image)
{
    uint8_t* pixels = image.rgba.data();
    const size_t size = image.rgba.size();
    if (size == 0)
        return;
    PutPaletteColour(layout, 0, pixels);
    for (size_t filled = 4; filled < size; filled *= 2)
        std::memcpy(pixels + filled, pixels, std::min(filled, size - filled));
}

// Run-length data: a pair (count, index) repeats the index; an escape (0, n)
// ends the line (0), the picture (1), moves right and up by the next two bytes
// (2), or gives n indices as they are, padded to a 16-bit boundary. Lines go
// bottom-up. Anything that would write outside the picture refuses the whole
// file. Data that ends without the end of the picture (or inside a command)
// keeps what was decoded; pixels that no run reaches take palette entry 0.
bool DecodeBmpRunLength(std::span<const uint8_t> data, const BmpLayout& layout, GfxImage& image)
{
    const bool nibbles = layout.compression == BmpRunLength4;
    const uint32_t width = image.width;
    const uint32_t height = image.height;
    FillWithFirstEntry(layout, image);
    uint32_t x = 0;
    uint32_t line = 0; // from the bottom
    size_t at = 0;
    auto put = [&](uint32_t count, auto indexOf) {
        uint8_t* dst = image.rgba.data() + (static_cast<size_t>(height - 1 - line) * width + x) * 4;
        for (uint32_t i = 0; i < count; ++i, dst += 4)
            PutPaletteColour(layout, indexOf(i), dst);
        x += count;
    };
    // Two pixels a byte in 4-bit pictures, the high nibble first.
    auto nibble = [](uint8_t byte, uint32_t i) -> uint32_t { return i % 2 ? byte & 0x0F : byte >> 4; };
    auto fits = [&](uint32_t count) { return line < height && count <= width - x; };

    while (data.size() - at >= 2) {
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            if (!fits(count))
                return false;
            put(count, [&](uint32_t i) { return nibbles ? nibble(value, i) : value; });
            continue;
        }
        switch (value) {
        case 0:
            if (line >= height)
                return false;
            x = 0;
            ++line;
            break;
        case 1:
            return true;
        case 2:
            if (data.size() - at < 2)
                return true;
            x += data[at];
            line += data[at + 1];
            at += 2;
            if (x > width || line > height)
                return false;
            break;
        default: {
            const size_t bytes = nibbles ? (value + 1u) / 2 : value;
            if (!fits(value))
                return false;
            if (data.size() - at < bytes)
                return true;
            const uint8_t* given = &data[at];
            put(value, [&](uint32_t i) { return nibbles ? nibble(given[i / 2], i) : given[i]; });
            at += std::min(bytes + (bytes & 1), data.size() - at);
            break;
        }
        }
    }
    return true;
}

HRESULT DecodeBmp(const uint8_t* bytes, size_t size, GfxImage& image)
{
    BmpLayout layout;
    if (!ReadBmpHeader(bytes, size, layout))
        return Refuse(image);
    uint32_t bits = layout.bitCount;
    bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    bool runLength = layout.compression == BmpRunLength8 || layout.compression == BmpRunLength4;
    bool masked = layout.compression != BmpRgb && !runLength;
    bool runLengthDepth = (layout.compression == BmpRunLength8 && bits == 8) ||
                          (layout.compression == BmpRunLength4 && bits == 4);
    if (!knownDepth || (masked && bits != 16 && bits != 32) || (runLength && (!runLengthDepth || layout.topDown)) ||
        !AcceptableSize(layout.width, layout.height))
        return Refuse(image);

    uint64_t pixelsAt = ReadU32(bytes + 10);
    if (pixelsAt > size)
        return Refuse(image);
    uint32_t width = static_cast<uint32_t>(layout.width);
    uint32_t height = static_cast<uint32_t>(layout.height);
    if (runLength) {
        Allocate(image, width, height);
        std::span<const uint8_t> data(bytes + pixelsAt, size - pixelsAt);
        return DecodeBmpRunLength(data, layout, image) ? S_OK : Refuse(image);
    }
    uint64_t rowBytes = ((static_cast<uint64_t>(layout.width) * bits + 31) / 32) * 4;
    if (rowBytes * static_cast<uint64_t>(layout.height) > size - pixelsAt)
        return Refuse(image);

    if (!masked && bits == 16) {
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (!masked && bits == 32) {
        layout.masks[0] = 0x00FF0000;
        layout.masks[1] = 0x0000FF00;
        layout.masks[2] = 0x000000FF;
    }
    MaskChannel red(layout.masks[0]);
    MaskChannel green(layout.masks[1]);
    MaskChannel blue(layout.masks[2]);
    MaskChannel alpha(layout.masks[3]);

    Allocate(image, width, height);
    for (uint32_t row = 0; row < height; ++row) {
        uint32_t fileRow = layout.topDown ? row : height - 1 - row;
        const uint8_t* src = bytes + pixelsAt + rowBytes * fileRow;
        uint8_t* dst = image.rgba.data() + static_cast<size_t>(row) * width * 4;
        for (uint32_t x = 0; x < width; ++x, dst += 4) {
            if (bits <= 8) {
                uint32_t perByte = 8 / bits;
                uint32_t shift = 8 - bits * (x % perByte + 1);
                PutPaletteColour(layout, (src[x / perByte] >> shift) & ((1u << bits) - 1), dst);
            } else if (bits == 24) {
                const uint8_t* p = src + x * 3;
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                dst[3] = 255;
            } else {
                uint32_t pixel = bits == 16 ? ReadU16(src + x * 2) : ReadU32(src + x * 4);
                dst[0] = red.Extract(pixel, 0);
                dst[1] = green.Extract(pixel, 0);
                dst[2] = blue.Extract(pixel, 0);
                dst[3] = alpha.Extract(pixel, 255);
            }
        }
    }
    return S_OK;
}

// ---- PNG ----

HRESULT DecodePng(const uint8_t* bytes, size_t size, GfxImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size))
        return Refuse(image);
    if (!AcceptableSize(png.width, png.height)) {
        png_image_free(&png);
        return Refuse(image);
    }
    png.format = PNG_FORMAT_RGBA;
    // Without a colour space chunk the library takes 16-bit samples for linear
    // light; pictures of this kind are sRGB like 8-bit ones.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Allocate(image, png.width, png.height);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return Refuse(image);
    }
    return S_OK;
}

// ---- JPEG ----

// The library reports fatal errors through a callback that must not return:
// it jumps back into ReadJpeg, whose frame holds no objects with destructors.
struct JpegReader {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf failure;
    GfxImage* image = nullptr;
    std::vector<uint8_t>* row = nullptr;
};

// The library's working memory (whole-image coefficients of multi-scan
// pictures) within the budget of the largest picture's pixels; a picture
// that needs more is refused instead of swapped out.
constexpr long JpegMemoryLimit = static_cast<long>(MaxImageSide) * MaxImageSide * 4;

void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegReader*>(info->client_data)->failure, 1);
}

// Data that ends early is refused at once: the library would otherwise go on
// making up every remaining row, which a few bytes claiming a huge picture
// turn into seconds of work.
void OnJpegMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        OnJpegError(info);
}

bool ReadJpeg(JpegReader& reader, const uint8_t* bytes, size_t size)
{
    if (setjmp(reader.failure))
        return false;
    jpeg_decompress_struct& info = reader.info;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !AcceptableSize(info.image_width, info.image_height))
        return false;
    // Huffman-coded data spends at least a bit on every block of the first
    // component, so a file with fewer bits is cut short: it is refused before
    // the library sets up (and clears) buffers for the whole picture.
    // Arithmetic-coded data needs no bit for a block and may stop at any
    // marker, after which the library makes up the rest of each scan: a
    // hundred bytes would make a whole picture of the largest size, scan after
    // scan. Few encoders write it and no texture needs it: it is refused.
    const uint64_t blocks = (uint64_t{info.image_width} + 7) / 8 * ((uint64_t{info.image_height} + 7) / 8);
    if (info.arith_code || blocks > uint64_t{size} * 8)
        return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
        return false;
    Allocate(*reader.image, info.output_width, info.output_height);
    reader.row->resize(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        uint8_t* dst = reader.image->rgba.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        JSAMPROW rows[1] = {reader.row->data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        for (uint32_t x = 0; x < info.output_width; ++x) {
            std::memcpy(dst + x * 4, reader.row->data() + x * 3, 3);
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

HRESULT DecodeJpeg(const uint8_t* bytes, size_t size, GfxImage& image)
{
    std::vector<uint8_t> row;
    JpegReader reader;
    reader.image = &image;
    reader.row = &row;
    reader.info.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = OnJpegError;
    reader.errors.emit_message = OnJpegMessage;
    jpeg_create_decompress(&reader.info);
    reader.info.client_data = &reader;
    reader.info.mem->max_memory_to_use = JpegMemoryLimit;
    bool read = ReadJpeg(reader, bytes, size);
    jpeg_destroy_decompress(&reader.info);
    return read ? S_OK : Refuse(image);
}

} // namespace

HRESULT DecodeImage(const uint8_t* bytes, size_t size, GfxImage& image)
{
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!bytes)
        return Refuse(image);
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeBmp(bytes, size, image);
    if (size >= 8 && std::memcmp(bytes, pngSignature, 8) == 0)
        return DecodePng(bytes, size, image);
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return DecodeJpeg(bytes, size, image);
    return Refuse(image);
}

HRESULT LoadImageFile(std::string_view cp932Path, GfxImage& image)
{
    std::filesystem::path path;
    if (!ResolveDataPath(cp932Path, path))
        return Refuse(image);
    std::vector<uint8_t> bytes;
    if (FAILED(ReadRegularFile(path, bytes)))
        return Refuse(image);
    return DecodeImage(bytes.data(), bytes.size(), image);
}

} // namespace vorn2
