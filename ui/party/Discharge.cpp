/*
 * Shows one member card with an accept button, in two window kinds that share painting and
 * clicking: Discharge dismisses a roster member, and Employ offers hire candidates with a price.
 * Discharge keeps a copy of the MemberRecord and draws its picture, level, name and job. A click
 * on acceptRect runs the virtual Execute and closes the window when it succeeds. Employ fills the
 * card from the rules' employ list, adds a price line and a "next" button, and its Execute pays
 * for the member and adds them. Paint draws nothing while renderTexture holds an image, so every
 * change to the card releases that texture.
 */
#include "ui/party/Discharge.h"

#include "base/StringHelpers.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "roster/ItemManager.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"

#include <cstdint>
#include <limits>

namespace vorn2 {

namespace {

// "解雇", "雇う" and "次へ" in CP932.
constexpr const char* DischargeCaption = "\x89\xf0\x8c\xd9";
constexpr const char* EmployCaption = "\x8c\xd9\x82\xa4";
constexpr const char* NextCaption = "\x8e\x9f\x82\xd6";

} // namespace

// Employ's constructor body later replaces this caption with its own.
Discharge::Discharge() : acceptCaption(DischargeCaption) {}

// Accepts only Text. With no game linked yet, the name is stored without a check and true is
// returned. Once linked, an unknown name returns false and leaves the current card. A known name
// copies the record and releases the cached texture so that the next Paint redraws.
bool Discharge::SetValue(const Value& value)
{
    std::string name;
    if (value.GetKind() != Value::Kind::Text || !value.ToText(name))
        return false;
    GameData* game = link.Game();
    if (!game) {
        pendingName = name;
        return true;
    }
    MemberRecord found;
    if (!game->GetMember(name, found))
        return false;
    member = found;
    renderTexture.Release();
    return true;
}

// Matches only when the text equals the shown member's fixed-size pason name and is no longer than
// FixedNameSize.
bool Discharge::TestValue(const Value& value)
{
    std::string name;
    return value.GetKind() == Value::Kind::Text && value.ToText(name) && FixedNameEquals(member.pason, name) &&
           name.size() <= FixedNameSize;
}

// Attach comes first so that link.Game() is available. A name stored before linking is then moved
// out, which leaves pendingName empty so it is resolved only once. It is applied through the
// qualified Discharge::SetValue, so Employ's Bool-only override is bypassed.
bool Discharge::ApplyDefinition(WindowManager& manager)
{
    Attach(manager);
    if (!pendingName.empty())
        Discharge::SetValue(Value(std::exchange(pendingName, std::string())));
    return BaseWindow::ApplyDefinition(manager);
}

bool Discharge::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    return BaseWindow::OnMouse(manager, event);
}

// A non-empty renderTexture means the card is already drawn, and S_FALSE skips the work. When
// PaintDefinedFrame yields no definition, the result it wrote is returned unchanged.
HRESULT Discharge::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_FALSE;
    Attach(manager);
    TextureCanvas canvas;
    HRESULT result = S_OK;
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    return PaintContent(canvas, manager, *definition);
}

HRESULT Discharge::PaintContent(TextureCanvas& canvas, WindowManager& manager, const WindowDef& definition)
{
    // acceptRect is taken from the definition on every paint, before the empty check, so clicks
    // and hover work even on an empty card.
    DrawTagText(manager, ClassName(), 8, 1);
    acceptRect = DefinitionPlane(definition, "accept");
    GameData* game = link.Game();
    // An empty card or a missing game ends after the tag with S_FALSE, which is not FAILED, so
    // Employ's PaintContent still goes on to draw its own parts.
    if (IsEmpty() || !game)
        return S_FALSE;
    const StateServices& services = game->Services();
    canvas.DrawCharaImage(CharaImage{member.GetCharaName(services), DefinitionPlane(definition, "img"), false});
    std::string level;
    // "%2d" pads to two places: level 7 gives "Level  7" and level 12 gives "Level 12".
    DrawWhite(manager, "wnd_tag", FormatString(level, "Level %2d", member.level), DefinitionPlane(definition, "level"),
              TextCenter);
    DrawWhite(manager, "default", member.GetPason(services).str, DefinitionPlane(definition, "name"), TextCenter);
    DrawWhite(manager, "default", member.GetJob(services).str, DefinitionPlane(definition, "job"), TextCenter);
    DrawWhite(manager, "default", acceptCaption, acceptRect, TextCenter);
    return S_OK;
}

// Always consumes the click. The sound plays whether or not Execute succeeds, and the window
// closes only on success when a manager is linked.
bool Discharge::OnLeftClick(int rx, int ry)
{
    if (acceptRect.Contains(rx, ry)) {
        link.PlaySound("click");
        if (Execute() && link.Manager())
            Notify(nullptr, *link.Manager(), NotifyClose);
    }
    return true;
}

void Discharge::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    rect = acceptRect.Contains(rx, ry) ? acceptRect : Rect();
}

void Discharge::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    parts.push_back({"accept", acceptCaption, acceptRect.OffsetCopy(x, y)});
}

bool Discharge::Execute()
{
    GameData* game = link.Game();
    // An empty card or no game cannot be dismissed.
    if (!game || IsEmpty())
        return false;
    const int id = game->Services().PasonId(member.PasonName());
    // Whether the person is main is looked up by the id derived from the pason name; main persons
    // get the "dontdischage" message and stay.
    if (game->Services().Pasons().IsMain(id)) {
        link.ShowSystemMsg("dontdischage");
        return false;
    }
    return game->RemoveMemberById(id, false);
}

Employ::Employ()
{
    acceptCaption = EmployCaption;
}

bool Employ::SetValue(const Value& value)
{
    // The flag's value is ignored: any Bool moves to a new candidate.
    if (value.GetKind() != Value::Kind::Bool)
        return false;
    NextCandidate();
    return true;
}

// The rules object must be an ItemManager; otherwise, or when BuildEmployList fails, the current
// card stays and false is returned. The sound and the texture release happen only after a
// candidate is built.
bool Employ::NextCandidate()
{
    GameData* game = link.Game();
    const auto* rules = game ? dynamic_cast<const ItemManager*>(&game->Services().Rules()) : nullptr;
    MemberRecord candidate;
    if (!rules || !rules->BuildEmployList(candidate, 0, *game))
        return false;
    link.PlaySound("click");
    member = candidate;
    renderTexture.Release();
    return true;
}

int Employ::Price() const
{
    GameData* game = link.Game();
    if (!game)
        return 0;
    // Worked example: empprice 100, level 12 and emprate 1.5 give 1200 × 1.5 = 1800. The int64
    // product keeps empprice × level from overflowing before the conversion to float.
    const float rate = game->Services().Pasons().Find(member.PasonName()).emprate;
    // The product stays in float as the price always was; only its range is
    // checked, so a huge price or rate can never come out negative.
    const float price = static_cast<float>(int64_t{game->Settings().empprice} * member.level) * rate;
    // The negated test also sends NaN to 0, as well as zero and negative prices.
    if (!(price > 0.0f))
        return 0;
    // The float of INT32_MAX rounds up to 2^31, so anything at or above it is clamped before the
    // cast and never converted out of range.
    if (price >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int>(price);
}

HRESULT Employ::PaintContent(TextureCanvas& canvas, WindowManager& manager, const WindowDef& definition)
{
    // The first paint of an empty Employ fetches a candidate, so the card fills itself without a
    // SetValue.
    if (IsEmpty())
        NextCandidate();
    HRESULT result = Discharge::PaintContent(canvas, manager, definition);
    if (FAILED(result))
        return result;
    std::string price;
    if (GameData* game = link.Game())
        DrawWhite(manager, "default", FormatString(price, "%d %s", Price(), game->Settings().moneyLabel.c_str()),
                  DefinitionPlane(definition, "money"), TextCenter);
    // nextRect, like acceptRect, is refreshed at every paint and stays empty until the first one.
    nextRect = DefinitionPlane(definition, "next");
    DrawWhite(manager, "default", NextCaption, nextRect, TextCenter);
    return S_OK;
}

bool Employ::OnLeftClick(int rx, int ry)
{
    // The "next" button is tested before accept, so it wins where the two overlap.
    if (nextRect.Contains(rx, ry))
        return NextCandidate();
    return Discharge::OnLeftClick(rx, ry);
}

void Employ::GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry)
{
    if (nextRect.Contains(rx, ry))
        rect = nextRect;
    else
        Discharge::GetHoverRect(rect, manager, rx, ry);
}

void Employ::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    Discharge::DescribeParts(manager, parts);
    parts.push_back({"next", NextCaption, nextRect.OffsetCopy(x, y)});
}

bool Employ::Execute()
{
    GameData* game = link.Game();
    // StockMember is shown before any check, so it opens even when the hire is then refused.
    link.Show("StockMember");
    if (!game || IsEmpty())
        return false;
    // Stock is full when the count reaches the limit: with a maxstock of 10 and 10 stocked,
    // "stockover" is shown.
    if (game->CountStockMembers() >= game->Settings().maxstock) {
        link.ShowSystemMsg("stockover");
        return false;
    }
    // A person who cannot join is refused before any money changes hands.
    const int id = game->Services().PasonId(member.PasonName());
    if (id < 1 || game->HasMemberId(id))
        return false;
    // A failed payment adds nobody; the money sound plays only after Pay succeeds.
    if (!game->Pay(Price()))
        return false;
    link.PlaySound("money");
    return game->AddMember(member, false);
}

} // namespace vorn2
