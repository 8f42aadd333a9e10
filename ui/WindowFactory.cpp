/*
 * Maps window kind names to constructors through one static table, where each entry pairs a name
 * with the Make instance for that window class. CreateWindowByKind searches the table front to
 * back with an exact comparison and wraps the new window in a RefPtr. WindowKinds exposes the same
 * table to callers that list the kinds.
 */
#include "ui/WindowFactory.h"

#include "ui/shop/AutoBuy.h"
#include "ui/BaseWindow.h"
#include "ui/battle/BattleCommand.h"
#include "ui/battle/PatyHp.h"
#include "ui/battle/SelectCharactor.h"
#include "ui/battle/SpecialAttack.h"
#include "ui/shop/Buy.h"
#include "ui/party/Discharge.h"
#include "ui/party/Division.h"
#include "ui/party/EqStatus.h"
#include "ui/party/ExPatyEdit.h"
#include "ui/displays/Infomation.h"
#include "ui/shop/ItemList.h"
#include "ui/map/LandMap.h"
#include "ui/saves/Load.h"
#include "ui/party/MiniStatus.h"
#include "ui/displays/Money.h"
#include "ui/news/News.h"
#include "ui/news/NewsList.h"
#include "ui/party/PatyEdit.h"
#include "ui/party/Status.h"
#include "ui/party/StockMember.h"
#include "ui/displays/Timer.h"

namespace vorn2 {

namespace {

// Instantiated once per listed class, giving each a plain function pointer that fits
// WindowKind::create.
template <typename Kind>
BaseWindow* Make()
{
    return new Kind();
}

// The one list of kinds.
constexpr WindowKind Kinds[] = {
    {"Money", Make<Money>},
    {"SelectCharactor", Make<SelectCharactor>},
    {"SpecialAttack", Make<SpecialAttack>},
    {"BattleCommand", Make<BattleCommand>},
    {"PatyHp", Make<PatyHp>},
    {"LandMap", Make<LandMap>},
    {"StockMember", Make<StockMember>},
    {"Division", Make<Division>},
    {"PatyEdit", Make<PatyEdit>},
    {"ExPatyEdit", Make<ExPatyEdit>},
    {"Status", Make<Status>},
    {"MiniStatus", Make<MiniStatus>},
    {"News", Make<News>},
    {"NewsList", Make<NewsList>},
    {"ItemList", Make<ItemList>},
    {"ShopList", Make<ShopList>},
    {"Load", Make<Load>},
    {"Save", Make<Save>},
    {"Buy", Make<Buy>},
    {"Sell", Make<Sell>},
    {"AutoBuy", Make<AutoBuy>},
    {"EqStatus", Make<EqStatus>},
    {"Employ", Make<Employ>},
    {"Discharge", Make<Discharge>},
    {"Timer", Make<Timer>},
    {"Infomation", Make<Infomation>},
};

} // namespace

std::span<const WindowKind> WindowKinds()
{
    return Kinds;
}

RefPtr<BaseWindow> CreateWindowByKind(std::string_view kind)
{
    // Linear search, so a name listed twice would always resolve to its first entry.
    for (const WindowKind& entry : Kinds)
        if (kind == entry.name)
            return RefPtr<BaseWindow>(entry.create());
    // An unlisted or empty kind makes nothing and returns an empty pointer.
    return RefPtr<BaseWindow>();
}

} // namespace vorn2
