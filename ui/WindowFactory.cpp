#include "ui/WindowFactory.h"

#include "ui/AutoBuy.h"
#include "ui/BaseWindow.h"
#include "ui/Buy.h"
#include "ui/Discharge.h"
#include "ui/Division.h"
#include "ui/EqStatus.h"
#include "ui/ExPatyEdit.h"
#include "ui/Infomation.h"
#include "ui/ItemList.h"
#include "ui/LandMap.h"
#include "ui/Load.h"
#include "ui/MiniStatus.h"
#include "ui/Money.h"
#include "ui/News.h"
#include "ui/NewsList.h"
#include "ui/PatyEdit.h"
#include "ui/Status.h"
#include "ui/StockMember.h"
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
    for (const WindowKind& entry : Kinds)
        if (kind == entry.name)
            return entry.create ? RefPtr<BaseWindow>(entry.create()) : RefPtr<BaseWindow>();
    return RefPtr<BaseWindow>();
}

} // namespace vorn2
