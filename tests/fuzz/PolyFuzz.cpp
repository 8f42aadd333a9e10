// Models: compiled .poly files, and model sources when the input starts with
// '<'. A model that loads draws, and compiles to a file that reads back and
// compiles to the same bytes.

#include "graphics/PolyModel.h"
#include "tests/fuzz/FuzzSupport.h"
#include "xml/XmlNode.h"

#include <memory>
#include <string_view>

using namespace vorn2;

namespace {

// Every texture name is known, so the parts' texture look-ups succeed.
class AnyTexture : public TextureSource {
public:
    explicit AnyTexture(GfxDevice& device) { device.CreateTexture(8, 8, GfxFormat::Argb8888, GfxUsage::Texture, texture); }
    std::shared_ptr<GfxTexture> GetTexture(const std::string& name) override { return name.empty() ? nullptr : texture; }

private:
    std::shared_ptr<GfxTexture> texture;
};

NullGfxDevice& Device()
{
    static std::unique_ptr<NullGfxDevice> device = fuzz::MakeNullDevice();
    return *device;
}

std::string Compiled(PolyModel& model)
{
    fuzz::MemoryFile out;
    fuzz::Check(model.WriteBinary(out) == S_OK, "a loaded model does not compile");
    return out.Bytes();
}

AnyTexture& Textures()
{
    static AnyTexture textures(Device());
    return textures;
}

} // namespace

// Set-up outside the timed inputs: a timeout then measures the reader alone.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Textures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnyTexture& textures = Textures();
    NullGfxDevice& device = Device();

    RefPtr<PolyModel> model(new PolyModel);
    if (size > 0 && data[0] == '<') {
        XmlNode root;
        if (FAILED(root.LoadXml(std::string_view(reinterpret_cast<const char*>(data), size))) ||
            FAILED(model->ParseXml(&device, &textures, root)))
            return 0;
    } else {
        fuzz::MemoryFile file(data, size);
        if (FAILED(model->ReadBinary(&device, &textures, file)))
            return 0;
    }

    model->Draw(device, Vec3{1.0f, 2.0f, 3.0f}, 0.5f, 2.0f);
    device.ClearRecords();

    const std::string first = Compiled(*model);
    fuzz::MemoryFile file(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    RefPtr<PolyModel> again(new PolyModel);
    fuzz::Check(again->ReadBinary(&device, &textures, file) == S_OK, "a compiled model does not read back");
    fuzz::Check(file.BytesLeft() == 0, "a compiled model reads back short");
    fuzz::Check(Compiled(*again) == first, "a compiled model changes on its second round trip");
    return 0;
}
