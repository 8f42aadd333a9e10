#pragma once

#include "base/NameRegistry.h"
#include "sound/ActionSounds.h"
#include "sound/SoundEngine.h"

#include <string_view>

namespace vorn2 {

// Sound effects by name, as System/WaveDefine.xml defines them.
class SoundEffects : public SoundEngine, public ActionSounds {
public:
    static constexpr const char* DefinitionFile = "System/WaveDefine.xml";

    // The engine, then the definitions; the first failure is returned.
    HRESULT Init();
    HRESULT LoadDefinitions(std::string_view path);

    // A name met for the first time gets an id without an entry, and so never sounds.
    HRESULT Play(std::string_view name, const Vec3& position);
    HRESULT PlayId(int32_t id, const Vec3& position) override;
    // -1 for a name never met; adds nothing.
    int32_t FindId(std::string_view name) const override;
    // Queues the file of a defined sound on the loader; false when there is none.
    bool Preload(std::string_view name);

private:
    NameRegistry names_;
};

} // namespace vorn2
