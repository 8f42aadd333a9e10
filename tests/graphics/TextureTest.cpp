/*
 * Tests Texture and the texture settings on null devices: the format settings, the square-texture
 * flag, size adjustment, loading pictures and files, creation with retries, render targets, and
 * attaching and surfaces. These settings are changed through free functions and outlive any one
 * test, so TearDown puts the formats, managed targets and square flag back each time.
 */
#include "graphics/Texture.h"

#include "GraphicsTestSupport.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn2 {
namespace {

using tests::MakeNullDevice;

class TextureTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Restores every setting that a test here may change, so one test's settings cannot leak
        // into the next.
        SetTextureFormats(GfxFormat::Argb8888, GfxFormat::Unknown);
        SetManagedTargets(false);
        SetSquareTextures(false);
    }
};

// A picture whose texel (x, y) is (x, y, 7, 255).
GfxImage Gradient(uint32_t width, uint32_t height)
{
    // Pixels are RGBA, 4 bytes each, row by row. Red and green hold x and y truncated to 8 bits.
    GfxImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(y * width + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 7;
            p[3] = 255;
        }
    }
    return image;
}

TEST_F(TextureTest, FormatSettings)
{
    // With an Unknown target format the target follows the texture format, and the call returns
    // false with managed targets off. Giving a separate target format returns true and turns
    // managed targets on.
    EXPECT_FALSE(SetTextureFormats(GfxFormat::Argb1555, GfxFormat::Unknown));
    EXPECT_EQ(TextureFormat(), GfxFormat::Argb1555);
    EXPECT_EQ(TargetFormat(), GfxFormat::Argb1555);
    EXPECT_FALSE(ManagedTargets());
    EXPECT_TRUE(SetTextureFormats(GfxFormat::Argb8888, GfxFormat::Xrgb8888));
    EXPECT_EQ(TextureFormat(), GfxFormat::Argb8888);
    EXPECT_EQ(TargetFormat(), GfxFormat::Xrgb8888);
    EXPECT_TRUE(ManagedTargets());

    auto plain = MakeNullDevice();
    // ReadSquareCap takes the square requirement from the device, and it only ever switches the
    // setting on.
    ReadSquareCap(plain.get());
    EXPECT_FALSE(SquareTextures());
    auto square = MakeNullDevice(4096, true);
    ReadSquareCap(square.get());
    EXPECT_TRUE(SquareTextures());
    ReadSquareCap(plain.get()); // never turned off again
    EXPECT_TRUE(SquareTextures());
}

TEST_F(TextureTest, AdjustSizeRules)
{
    struct Case {
        const char* name;
        uint32_t maxSide;
        bool squareCap;
        bool squareSetting;
        uint32_t width, height;
        uint32_t expectedWidth, expectedHeight;
    };
    // Sides round up to powers of two, so 100x30 becomes 128x32. With a device maximum of 256,
    // 300x200 still comes out as 512x256. Square textures give both sides the larger result:
    // 128x128 from 100x30, and 64x64 from 64x16. A zero side becomes 1, and 5 becomes 8.
    const Case cases[] = {
        {"powers of two", 4096, false, false, 100, 30, 128, 32},
        {"already fitting", 4096, false, false, 64, 16, 64, 16},
        {"limited by the device, then doubled once", 256, false, false, 300, 200, 512, 256},
        {"square setting", 4096, false, true, 100, 30, 128, 128},
        {"square device", 4096, true, false, 64, 16, 64, 64},
        {"zero grows to one", 4096, false, false, 0, 5, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSquareTextures(c.squareSetting);
        auto device = MakeNullDevice(c.maxSide, c.squareCap);
        uint32_t w = c.width;
        uint32_t h = c.height;
        EXPECT_TRUE(Texture::AdjustSize(device.get(), &w, &h));
        EXPECT_EQ(w, c.expectedWidth);
        EXPECT_EQ(h, c.expectedHeight);
    }
    uint32_t w = 1;
    auto device = MakeNullDevice();
    // A null device or a null size pointer makes AdjustSize return false.
    EXPECT_FALSE(Texture::AdjustSize(nullptr, &w, &w));
    EXPECT_FALSE(Texture::AdjustSize(device.get(), nullptr, &w));
    EXPECT_FALSE(Texture::AdjustSize(device.get(), &w, nullptr));
}

TEST_F(TextureTest, PicturesKeepTheirSizeUnlessTexturesMustBeSquare)
{
    auto device = MakeNullDevice();
    GfxImage image = Gradient(100, 30);

    Texture plain;
    ASSERT_EQ(plain.LoadImageSquare(device.get(), image), S_OK); // the setting is off: as LoadImage
    EXPECT_EQ(plain.Width(), 100u);
    EXPECT_EQ(plain.Height(), 30u);
    EXPECT_EQ(plain.Desc().width, 100u);
    EXPECT_EQ(plain.Desc().height, 30u);

    SetSquareTextures(true);
    Texture square;
    // With the setting on, the 100x30 picture is copied unscaled into a 128x128 texture, with the
    // rest left transparent black.
    ASSERT_EQ(square.LoadImageSquare(device.get(), image), S_OK);
    EXPECT_EQ(square.Width(), 128u);
    EXPECT_EQ(square.Height(), 128u);
    EXPECT_EQ(square.Desc().width, 128u);
    GfxLockedRect locked;
    ASSERT_TRUE(square.Get()->Lock(locked));
    // Each texel takes 4 bytes, and rows are pitch bytes apart.
    auto texel = [&](uint32_t x, uint32_t y) { return locked.bits + y * locked.pitch + x * 4; };
    // Unscaled at the top left, transparent black elsewhere.
    EXPECT_EQ(texel(99, 29)[0], 99);
    EXPECT_EQ(texel(99, 29)[1], 29);
    EXPECT_EQ(texel(99, 29)[3], 255);
    EXPECT_EQ(texel(5, 3)[0], 5);
    // These points lie just right of the picture, just below it, and at the far corner of the
    // texture.
    for (auto [x, y] : {std::pair{100u, 0u}, {0u, 30u}, {127u, 127u}}) {
        const uint8_t* p = texel(x, y);
        EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
    }
    square.Get()->Unlock();
}

TEST_F(TextureTest, LoadsFilesAndRefusesMissingOnes)
{
    std::filesystem::path before = GameFolder();
    // Uses the game folder in the source tree to reach a real icon file, and puts the previous
    // folder back at the end.
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
    auto device = MakeNullDevice();
    Texture texture;
    // A null device gives E_POINTER.
    EXPECT_EQ(texture.LoadFile(nullptr, "Tex/System/Icon.png"), E_POINTER);
    ASSERT_EQ(texture.LoadFile(device.get(), "Tex/System/Icon.png"), S_OK);
    EXPECT_EQ(texture.Width(), 128u);
    EXPECT_EQ(texture.Height(), 96u);
    EXPECT_EQ(texture.Desc().usage, GfxUsage::Texture);
    // A failed load empties the texture and zeroes its size, even after an earlier success.
    EXPECT_EQ(texture.LoadFile(device.get(), "Tex/System/Missing.png"), E_FAIL);
    EXPECT_TRUE(texture.IsEmpty());
    EXPECT_EQ(texture.Width(), 0u);
    SetGameFolder(before);
}

TEST_F(TextureTest, CreationRetriesAndFallsBackToAnAcceptedSize)
{
    struct Case {
        const char* name;
        int failures;
        GfxStatus status;
        HRESULT expected;
        bool evicts;
        uint32_t memoryWidth;
    };
    // The first failures creations fail with the given status. Running out of video memory or
    // memory discards managed resources once and retries at the asked size. A further failure, or
    // an InvalidCall, moves to the adjusted size of 512 without any further eviction. When three
    // creations fail, the status is returned.
    const Case cases[] = {
        {"first try", 0, GfxStatus::Ok, S_OK, false, 300},
        {"out of video memory once: evict and retry", 1, GfxStatus::OutOfVideoMemory, S_OK, true, 300},
        {"out of memory twice: adjusted size", 2, GfxStatus::OutOfMemory, S_OK, true, 512},
        {"refused size: adjusted size without eviction", 1, GfxStatus::InvalidCall, S_OK, false, 512},
        {"everything fails", 3, GfxStatus::OutOfVideoMemory, GfxResultCode(GfxStatus::OutOfVideoMemory), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = MakeNullDevice();
        device->FailTextureCreations(c.failures, c.status);
        Texture texture;
        EXPECT_EQ(texture.Create(device.get(), 300, 200, GfxFormat::Argb4444, GfxUsage::RenderTarget), c.expected);
        auto calls = device->Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "DiscardManagedResources"), c.evicts ? 1 : 0);
        if (c.expected != S_OK) {
            EXPECT_TRUE(texture.IsEmpty());
            continue;
        }
        EXPECT_EQ(texture.Width(), 300u); // the asked size, whatever the memory
        EXPECT_EQ(texture.Height(), 200u);
        EXPECT_EQ(texture.Info().format, GfxFormat::Argb4444);
        // The memory width is that of the real allocation: 300 on the first or the retried try,
        // and 512 after adjustment.
        EXPECT_EQ(texture.Desc().width, c.memoryWidth);
        EXPECT_EQ(texture.Desc().usage, GfxUsage::RenderTarget);
    }
}

TEST_F(TextureTest, TargetsFollowTheFormatSettings)
{
    auto device = MakeNullDevice();
    SetTextureFormats(GfxFormat::Argb4444, GfxFormat::Unknown);
    Texture target;
    // With no separate target format, CreateTarget makes a render target in the texture format.
    ASSERT_EQ(target.CreateTarget(device.get(), 64, 32), S_OK);
    EXPECT_EQ(target.Desc().usage, GfxUsage::RenderTarget);
    EXPECT_EQ(target.Desc().format, GfxFormat::Argb4444);

    SetTextureFormats(GfxFormat::Argb8888, GfxFormat::Xrgb8888); // no alpha target: paint plain textures
    ASSERT_EQ(target.CreateTarget(device.get(), 64, 32), S_OK);
    EXPECT_EQ(target.Desc().usage, GfxUsage::Texture);
    EXPECT_EQ(target.Desc().format, GfxFormat::Argb8888);
    // CreateRenderTarget uses the separate target format, Xrgb8888, even though CreateTarget fell
    // back to a plain texture.
    ASSERT_EQ(target.CreateRenderTarget(device.get(), 64, 32), S_OK);
    EXPECT_EQ(target.Desc().format, GfxFormat::Xrgb8888);
}

TEST_F(TextureTest, AttachAndSurfaces)
{
    auto device = MakeNullDevice();
    Texture empty;
    Surface surface;
    SurfaceDesc desc;
    // An empty texture answers surface queries with E_PENDING, and it refuses null input with
    // E_POINTER.
    EXPECT_EQ(empty.GetSurface(surface), E_PENDING);
    EXPECT_EQ(empty.ReadSurfaceDesc(desc), E_PENDING);
    EXPECT_EQ(empty.Attach(nullptr), E_POINTER);
    EXPECT_EQ(empty.Create(nullptr, 4, 4, GfxFormat::Argb8888, GfxUsage::Texture), E_POINTER);

    Texture made;
    ASSERT_EQ(made.Create(device.get(), 40, 20, GfxFormat::Argb8888, GfxUsage::RenderTarget), S_OK);
    Texture wrapped;
    // Attach wraps an existing texture and takes its 40x20 size.
    ASSERT_EQ(wrapped.Attach(made.Get()), S_OK);
    EXPECT_EQ(wrapped.Width(), 40u);
    EXPECT_EQ(wrapped.Height(), 20u);
    EXPECT_EQ(wrapped.Get(), made.Get());
    ASSERT_EQ(wrapped.Attach(wrapped.Get()), S_OK); // attaching what it holds keeps it
    EXPECT_EQ(wrapped.Get(), made.Get());
    // The surface refers back to the texture it came from and is not marked as the back buffer.
    ASSERT_EQ(wrapped.GetSurface(surface), S_OK);
    EXPECT_EQ(surface.texture, made.Get());
    EXPECT_FALSE(surface.backBuffer);
}

} // namespace
} // namespace vorn2
