/*
 * Routes the game state's questions to data tables and member rules it does not own, falling back
 * to empty tables and a do-nothing rule set that it owns itself. The constructor points every
 * table pointer into that owned fallback, and SetTables or SetMemberRules swap in caller objects,
 * which must outlive their binding. The remaining virtual hooks do nothing here and answer 0 or
 * false, for a subclass to override.
 */
#include "state/StateServices.h"

#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "state/MemberRules.h"

namespace vorn2 {

namespace {

// Rules used when none are bound: members are left unchanged, nothing can be equipped or used, and
// no items come back.
class NoMemberRules : public MemberRules {
public:
    void CreateMember(MemberRecord&, int, std::string_view, int, StateServices&) const override {}
    void ApplyStatusGrowth(MemberRecord&, std::string_view, int, StateServices&) const override {}
    bool CanEquip(const MemberRecord&, int, const StateServices&) const override { return false; }
    bool UsePowItem(MemberRecord&, ItemRef, StateServices&) const override { return false; }
    int ReturnEquipment(MemberRecord&, GameState&) const override { return 0; }
    std::map<int32_t, int32_t> ReturnedItems(const MemberRecord&, const StateServices&) const override
    {
        return {};
    }
};

} // namespace

struct StateServices::EmptyTables {
    ItemTable items;
    JobTable jobs;
    PasonTable pasons;
    NoMemberRules rules;
};

// empty_ is initialised first because it is declared first, so the pointers below can take
// addresses inside it.
StateServices::StateServices()
    : empty_(std::make_unique<EmptyTables>()), items_(&empty_->items), jobs_(&empty_->jobs),
      pasons_(&empty_->pasons), rules_(&empty_->rules)
{
}

StateServices::~StateServices() = default;

void StateServices::SetTables(const ItemTable* items, const JobTable* jobs, const PasonTable* pasons)
{
    items_ = items ? items : &empty_->items;
    jobs_ = jobs ? jobs : &empty_->jobs;
    pasons_ = pasons ? pasons : &empty_->pasons;
}

void StateServices::SetMemberRules(const MemberRules* rules)
{
    rules_ = rules ? rules : &empty_->rules;
}

int StateServices::PasonId(std::string_view pason) const
{
    return pasons_->PasonId(pason);
}

std::string StateServices::PasonDisplayName(std::string_view pason) const
{
    return pasons_->Find(pason).str;
}

std::string StateServices::JobDisplayName(std::string_view job) const
{
    return jobs_->Find(job).str;
}

float StateServices::ItemLen(int itemId) const
{
    return items_->Get(itemId).len;
}

void StateServices::ShowSystemMsg(std::string_view) {}

void StateServices::PlaySound(std::string_view) {}

void StateServices::PreloadChara(const std::string&) {}

float StateServices::CharaSize(const std::string&)
{
    return 0.0f;
}

bool StateServices::ApplyBattleResult(GameData&)
{
    return false;
}

void StateServices::DropBattle() {}

} // namespace vorn2
