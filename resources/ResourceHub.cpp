/*
 * Builds the resource hub: the constructor ties the caches to one another and registers the first
 * live hub as the process-wide one. Load then reads the system messages and the data tables in a
 * fixed order. Load records which data files belong to the step that failed, so the caller can
 * report them. ClearAll and StopLoaders each walk the caches in an order of their own.
 */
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

// The caches take references to one another, so the members they name come earlier in the
// declaration order: imageCache before planeSetCache, and planeSetCache before charaCache and
// faceLibrary.
ResourceHub::ResourceHub()
    : systemPlanes(&planeSetCache), planeSetCache(imageCache), charaCache(actionNames, planeSetCache),
      faceLibrary(planeSetCache), polyCache(imageCache)
{
    ResourceHub* none = nullptr;
    // The exchange succeeds only while no hub is registered, so a second hub leaves the first one
    // current.
    currentHub.compare_exchange_strong(none, this);
}

ResourceHub::~ResourceHub()
{
    ResourceHub* self = this;
    // Clears the registration only when this hub is the registered one, so destroying a later hub
    // does not unregister the first.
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
    // Cleared first, so that a successful Load leaves FailedFiles empty.
    failedFiles.clear();
    // Stores the files of the failing step and passes its result through; a failed job table, for
    // example, returns that HRESULT with failedFiles holding just "Data/Job.xml".
    auto failed = [this](HRESULT result, std::vector<const char*> files) {
        failedFiles = std::move(files);
        return result;
    };
    HRESULT result = LoadSystemMsg(SystemMsgPath);
    if (FAILED(result))
        return failed(result, {SystemMsgPath});
    // The skill and item tables read their pictures through the hub's own caches, which already
    // hold the device from SetDevice above.
    HubPictures pictures(*this, device);
    if (FAILED(result = skillTable.Load(pictures)))
        return failed(result, {"Data/Skill.xml"});
    if (FAILED(result = itemTable.Load(pictures)))
        return failed(result, {"Data/TypeName.xml", "Data/Item.xml"});
    if (FAILED(result = jobTable.Load()))
        return failed(result, {"Data/Job.xml"});
    if (FAILED(result = pasonTable.Load()))
        return failed(result, {"Data/PasonFiles.xml"});
    if (FAILED(result = systemPlanes.LoadFile(device, SystemPlanePath, false)))
        return failed(result, {SystemPlanePath});
    charaCache.InitSlots();
    if (FAILED(result = landTypeTable.Load()))
        return failed(result, {"Data/LandType.xml", "Data/MovType.xml"});
    return S_OK;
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

void ResourceHub::StopLoaders()
{
    xmlCache.Shutdown();
    imageCache.Shutdown();
    planeSetCache.Shutdown();
    charaCache.Shutdown();
    polyCache.Shutdown();
}

bool ResourceHub::GetCharaDef(const std::string& name, RefPtr<CharaDef>& definition)
{
    definition = charaCache.Get(name);
    return bool(definition);
}

const std::string& ResourceHub::GetSystemMsg(const std::string& key) const
{
    // A function-local static gives missing keys a reference that stays valid after the call
    // returns.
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
    // A file in which selecting "Msg" fails still counts as loaded, with no messages added.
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
