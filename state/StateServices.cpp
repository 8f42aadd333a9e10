#include "state/StateServices.h"

#include "data/ItemManager.h"
#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"

namespace vorn2 {

struct StateServices::EmptyTables {
    ItemTable items;
    JobTable jobs;
    PasonTable pasons;
    ItemManager manager;
};

StateServices::StateServices()
    : empty_(std::make_unique<EmptyTables>()), items_(&empty_->items), jobs_(&empty_->jobs),
      pasons_(&empty_->pasons), manager_(&empty_->manager)
{
}

StateServices::~StateServices() = default;

void StateServices::SetTables(const ItemTable* items, const JobTable* jobs, const PasonTable* pasons)
{
    items_ = items ? items : &empty_->items;
    jobs_ = jobs ? jobs : &empty_->jobs;
    pasons_ = pasons ? pasons : &empty_->pasons;
}

void StateServices::SetItemManager(ItemManager* manager)
{
    manager_ = manager ? manager : &empty_->manager;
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

} // namespace vorn2
