#pragma once

// A game folder whose System/AttackObj.xml a test writes, and a manager
// registered from it, for the data-defined attacks.

#include "EffectTestSupport.h"

#include "effects/AttackDefs.h"
#include "platform/DataPath.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vorn2::test {

class AttackFixture : public EffectFixture {
public:
    AttackFixture() { SetGameFolder(folder.Path()); }
    ~AttackFixture() { SetGameFolder(previousFolder); }

    // Registers the body's Obj and Ex elements; the file needs one Obj to be read.
    void Register(const std::string& body)
    {
        std::filesystem::create_directories(folder.Path() / "System");
        std::ofstream(folder.Path() / "System" / "AttackObj.xml") << "<AttackObj>" << body << "</AttackObj>";
        manager.RegisterAll();
    }
    const AttackDef* DefOf(const std::string& name)
    {
        const auto* kind = dynamic_cast<const AttackKind*>(manager.FindCreator(name));
        return kind ? kind->Def() : nullptr;
    }
    // Steps the manager until no effect is left; the number of steps.
    int RunManager(int limit = 2000)
    {
        int steps = 0;
        while (!manager.Live().empty() && steps < limit) {
            manager.Step();
            ++steps;
        }
        return steps;
    }

    const std::filesystem::path previousFolder = GameFolder();
    tests::TempFolder folder;
};

} // namespace vorn2::test
