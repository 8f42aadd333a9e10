#pragma once

#include "graphics/Plane.h"
#include "graphics/PlaneSet.h"
#include "platform/gfx/GfxDevice.h"

#include <map>
#include <string>

namespace vorn2 {

// One face file: its planes are faces, the one named "default" answers for
// any face the set lacks.
class FaceSet : public RectPlaneSet {
public:
    explicit FaceSet(PlaneSources* sources) : RectPlaneSet(sources) {}
    ~FaceSet() override;

    // The named face; for the empty name or a face the set lacks, "default".
    void GetFace(TexRect& face, const std::string& name) const;
};

// Portraits by reference "set/face", each set loaded from "Tex/Face/<set>.xml"
// at its first use and kept until Clear. Main thread only.
class FaceLibrary {
public:
    explicit FaceLibrary(PlaneSources& sources);
    virtual ~FaceLibrary();

    void SetDevice(GfxDevice* device) { device_ = device; }

    // The face of a reference "set/face" (parts after the second ignored; a
    // bare "set" means its "default"); all zero without texture when the
    // reference is empty or names nothing.
    void GetFace(TexRect& face, const std::string& reference);
    // Loads the set's face file into the set of that name, creating it empty
    // first: a set whose file is missing or holds no faces stays, empty, and
    // its file is not read again until Clear. True when the file loaded.
    virtual bool LoadSet(const std::string& name);
    const FaceSet* FindSet(const std::string& name) const;
    void Clear() { sets.clear(); }

private:
    PlaneSources& sources_;
    GfxDevice* device_ = nullptr;
    std::map<std::string, FaceSet> sets;
};

} // namespace vorn2
