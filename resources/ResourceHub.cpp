#include "resources/ResourceHub.h"

#include "resources/HubPictures.h"

#include "xml/AttrNames.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <atomic>

namespace vorn2 {

namespace {

std::atomic<ResourceHub*> currentHub{nullptr};

constexpr char SystemMsgPath[] = "system/SystemMsg.xml";
constexpr char SystemPlanePath[] = "System/SystemPlane.xml";

} // namespace

ResourceHub* GetResourceHub()
{
    return currentHub.load();
}

ResourceHub::ResourceHub()
    : systemPlanes(&planeSetCache), planeSetCache(imageCache), charaCache(actionNames, planeSetCache),
      faceLibrary(planeSetCache), polyCache(imageCache)
{
    ResourceHub* none = nullptr;
    currentHub.compare_exchange_strong(none, this);
}

ResourceHub::~ResourceHub()
{
    ResourceHub* self = this;
    currentHub.compare_exchange_strong(self, nullptr);
}

void ResourceHub::SetDevice(GfxDevice* device)
{
    imageCache.SetDevice(device);
    planeSetCache.SetDevice(device);
    charaCache.SetDevice(device);
    faceLibrary.SetDevice(device);
    polyCache.SetDevice(device);
}

HRESULT ResourceHub::Load(GfxDevice* device)
{
    SetDevice(device);
    HRESULT result = LoadSystemMsg(SystemMsgPath);
    if (FAILED(result))
        return result;
    HubPictures pictures(*this, device);
    result = skillTable.Load(pictures);
    if (FAILED(result))
        return result;
    result = itemTable.Load(pictures);
    if (FAILED(result))
        return result;
    result = jobTable.Load();
    if (FAILED(result))
        return result;
    result = pasonTable.Load();
    if (FAILED(result))
        return result;
    result = systemPlanes.LoadFile(device, SystemPlanePath, false);
    if (FAILED(result))
        return result;
    charaCache.InitSlots();
    return landTypeTable.Load();
}

bool ResourceHub::ClearAll()
{
    // FaceLibrary, PolyCache, XmlCache, CharaCache, PlaneSetCache, ImageCache:
    // the users of textures go before the textures' own cache.
    faceLibrary.Clear();
    polyCache.Clear();
    xmlCache.Clear();
    charaCache.Clear();
    planeSetCache.Clear();
    imageCache.Clear();
    return true;
}

bool ResourceHub::GetCharaDef(const std::string& name, RefPtr<CharaDef>& definition)
{
    definition = charaCache.Get(name);
    return bool(definition);
}

const std::string& ResourceHub::GetSystemMsg(const std::string& key) const
{
    static const std::string noText;
    auto found = systemMessages.find(key);
    return found == systemMessages.end() ? noText : found->second;
}

HRESULT ResourceHub::LoadSystemMsg(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList messages;
    if (FAILED(messages.Select(root, "Msg")))
        return S_OK;
    for (int i = 0; i < messages.Count(); ++i) {
        XmlNode message = messages.Item(i);
        std::string key = message.GetAttr(AttrNames::name);
        if (key.empty())
            continue;
        std::string text = message.GetAttr(AttrNames::str);
        if (text.empty())
            continue;
        systemMessages[key] = std::move(text);
    }
    return S_OK;
}

} // namespace vorn2
