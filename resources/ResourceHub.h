#pragma once

#include "base/NameRegistry.h"
#include "base/Result.h"
#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "data/SkillTable.h"
#include "graphics/CharaCache.h"
#include "graphics/CharaDef.h"
#include "graphics/FaceLibrary.h"
#include "graphics/ImageCache.h"
#include "graphics/PlaneSet.h"
#include "graphics/PlaneSetCache.h"
#include "graphics/PolyCache.h"
#include "platform/gfx/GfxDevice.h"
#include "terrain/LandTypeTable.h"
#include "xml/XmlCache.h"

#include <map>
#include <vector>
#include <string>
#include <string_view>

namespace vorn2 {

// The game's read-only data: data tables, the caches of loaded files, the
// system planes and the system messages. The application holds the one hub;
// tables are written only by Load on the main thread before play starts, the
// caches lock themselves. Constructing the hub starts the caches' loader
// threads, destroying it stops them.
class ResourceHub {
public:
    ResourceHub();
    ~ResourceHub();
    ResourceHub(const ResourceHub&) = delete;
    ResourceHub& operator=(const ResourceHub&) = delete;

    // Gives the caches the device and loads the system messages and the
    // tables in their fixed order; the first failure is returned at once and
    // the later steps do not run.
    HRESULT Load(GfxDevice* device);
    // The data files of the step where the last Load failed; empty after a success.
    const std::vector<const char*>& FailedFiles() const { return failedFiles; }
    // Empties every cache; tables, system planes and messages stay.
    bool ClearAll();

    // The text stored under the key; an empty text for a key without one.
    const std::string& GetSystemMsg(const std::string& key) const;
    // Reads the "Msg" elements (name, str) of a message file; elements with
    // an empty name or text are skipped, a later name replaces an earlier one.
    HRESULT LoadSystemMsg(std::string_view path);

    // The character definition of the name, loading it on a miss; definition
    // drops what it held and takes the result (null when it does not load).
    bool GetCharaDef(const std::string& name, RefPtr<CharaDef>& definition);

    // The device of the display, as the caches make textures for it.
    void SetDevice(GfxDevice* device);

    NameRegistry& ActionNames() { return actionNames; }
    ItemTable& Items() { return itemTable; }
    JobTable& Jobs() { return jobTable; }
    PasonTable& Pasons() { return pasonTable; }
    SkillTable& Skills() { return skillTable; }
    RectPlaneSet& SystemPlanes() { return systemPlanes; }
    XmlCache& Xml() { return xmlCache; }
    ImageCache& Images() { return imageCache; }
    PlaneSetCache& PlaneSets() { return planeSetCache; }
    CharaCache& Charas() { return charaCache; }
    FaceLibrary& Faces() { return faceLibrary; }
    PolyCache& Polys() { return polyCache; }
    const LandTypeTable& LandTypes() const { return landTypeTable; }

    // Ends every cache's loader thread, dropping its queue; the owner calls
    // it before the device and the sounds the loaders use are destroyed.
    void StopLoaders();

private:
    // Members in construction order; tables and caches whose types do not
    // exist yet are marked where they belong.
    NameRegistry actionNames;
    ItemTable itemTable;
    JobTable jobTable;
    PasonTable pasonTable;
    SkillTable skillTable;
    RectPlaneSet systemPlanes;
    XmlCache xmlCache;
    ImageCache imageCache;
    PlaneSetCache planeSetCache;
    CharaCache charaCache;
    FaceLibrary faceLibrary;
    PolyCache polyCache;
    LandTypeTable landTypeTable;
    // LogicCache goes here.
    std::map<std::string, std::string> systemMessages;
    std::vector<const char*> failedFiles;
};

// The application's hub: the one constructed first among those alive.
ResourceHub* GetResourceHub();

} // namespace vorn2
