#include "ui/WindowFactory.h"

#include "ui/AutoBuy.h"
#include "ui/BaseWindow.h"
#include "ui/Buy.h"
#include "ui/Infomation.h"
#include "ui/ItemList.h"
#include "ui/LandMap.h"
#include "ui/Load.h"
#include "ui/Money.h"
#include "ui/News.h"
#include "ui/NewsList.h"
#include "ui/Timer.h"

namespace vorn2 {

namespace {

template <typename Kind>
BaseWindow* Make()
{
    return new Kind();
}

// The one list of kinds. A kind whose window class is not built yet has no
// maker and answers null like an unlisted name.
constexpr WindowKind Kinds[] = {
    {"Money", Make<Money>},
    {"SelectCharactor", nullptr},
    {"SpecialAttack", nullptr},
    {"BattleCommand", nullptr},
    {"PatyHp", nullptr},
    {"LandMap", Make<LandMap>},
    {"StockMember", nullptr},
    {"Division", nullptr},
    {"PatyEdit", nullptr},
    {"ExPatyEdit", nullptr},
    {"Status", nullptr},
    {"MiniStatus", nullptr},
    {"News", Make<News>},
    {"NewsList", Make<NewsList>},
    {"ItemList", Make<ItemList>},
    {"ShopList", Make<ShopList>},
    {"Load", Make<Load>},
    {"Save", Make<Save>},
    {"Buy", Make<Buy>},
    {"Sell", Make<Sell>},
    {"AutoBuy", Make<AutoBuy>},
    {"EqStatus", nullptr},
    {"Employ", nullptr},
    {"Discharge", nullptr},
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
    for (const WindowKind& entry : Kinds)
        if (kind == entry.name)
            return entry.create ? RefPtr<BaseWindow>(entry.create()) : RefPtr<BaseWindow>();
    return RefPtr<BaseWindow>();
}

} // namespace vorn2
