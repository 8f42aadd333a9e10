/*
 * Resolves portrait references of the form set/face to texture rectangles. FaceLibrary splits the
 * reference, finds the named FaceSet or loads it from its file, and asks that set for the face.
 * The set falls back to its default plane.
 */
#include "graphics/FaceLibrary.h"

#include "base/StringHelpers.h"

namespace vorn2 {

namespace {

constexpr char DefaultFace[] = "default";

} // namespace

FaceSet::~FaceSet() = default;

void FaceSet::GetFace(TexRect& face, const std::string& name) const
{
    // An empty name goes straight to the default; a named face that leaves no texture after Find
    // falls back to it too.
    if (!name.empty()) {
        Find(face, name);
        if (face.texture)
            return;
    }
    Find(face, DefaultFace);
}

FaceLibrary::FaceLibrary(PlaneSources& sources) : sources_(sources) {}
FaceLibrary::~FaceLibrary() = default;

void FaceLibrary::GetFace(TexRect& face, const std::string& reference)
{
    // Reset first, so each early return and each failed load yields a rect without texture.
    face = TexRect();
    if (reference.empty())
        return;
    StringList parts;
    parts.Split(reference.c_str());
    const std::string& setName = parts.At(0);
    const FaceSet* set = FindSet(setName);
    if (!set) {
        LoadSet(setName);
        set = FindSet(setName);
    }
    if (set)
        set->GetFace(face, parts.At(1));
}

bool FaceLibrary::LoadSet(const std::string& name)
{
    // Names come from scripts and saves; the data path resolution keeps the
    // file inside the game folder.
    FaceSet& set = sets.try_emplace(name, &sources_).first->second;
    return SUCCEEDED(set.LoadFile(device_, "Tex/Face/" + name + ".xml", false));
}

const FaceSet* FaceLibrary::FindSet(const std::string& name) const
{
    auto found = sets.find(name);
    return found == sets.end() ? nullptr : &found->second;
}

} // namespace vorn2
