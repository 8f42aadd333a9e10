#pragma once

#include "ui/party/PatyEdit.h"

namespace vorn2 {

// The party editor on the ex party. A member chosen here shows its
// equipment page computed relative to the ex party's leader.
class ExPatyEdit : public PatyEdit {
public:
    static constexpr const char* KindName = "ExPatyEdit";

    ExPatyEdit();

    const char* ClassName() const override { return KindName; }
    void LoadParty(PatyRecord& party) override;
    bool SelectMember(int rx, int ry) override;
};

} // namespace vorn2
