#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vorn2 {

class GameData;
class ItemTable;
class JobTable;
class MemberRules;
class PasonTable;

// What the game state asks of the data tables, the member rules and the
// message display. The answers come from the tables bound with SetTables;
// until then from empty tables (unknown person -1, no display names,
// length 0, default records only). Until rules are bound, members are
// neither made nor changed and nothing can be equipped.
class StateServices {
public:
    StateServices();
    virtual ~StateServices();
    StateServices(const StateServices&) = delete;
    StateServices& operator=(const StateServices&) = delete;

    // Null pointers return to the empty tables and to no rules.
    void SetTables(const ItemTable* items, const JobTable* jobs, const PasonTable* pasons);
    void SetMemberRules(const MemberRules* rules);

    const ItemTable& Items() const { return *items_; }
    const JobTable& Jobs() const { return *jobs_; }
    const PasonTable& Pasons() const { return *pasons_; }
    const MemberRules& Rules() const { return *rules_; }

    // Id of the person name in the person table's registry, -1 when unknown.
    virtual int PasonId(std::string_view pason) const;
    virtual std::string PasonDisplayName(std::string_view pason) const;
    virtual std::string JobDisplayName(std::string_view job) const;
    // `len` of the item (weapon reach); the default item's for an id the table lacks.
    virtual float ItemLen(int itemId) const;
    virtual void ShowSystemMsg(std::string_view key);
    virtual void PlaySound(std::string_view name);
    // Character definitions by name: queued for loading in the background;
    // the display size, 0 when the definition cannot be had.
    virtual void PreloadChara(const std::string& name);
    virtual float CharaSize(const std::string& name);
    // Commits the running battle's result into the game data ("Get result"):
    // false when there is no battle or its result was already paid.
    virtual bool ApplyBattleResult(GameData& game);
    // Clears the running battle, if any, with what it left waiting: a loaded
    // game replaces the one it belongs to.
    virtual void DropBattle();

private:
    struct EmptyTables;
    std::unique_ptr<EmptyTables> empty_;
    const ItemTable* items_;
    const JobTable* jobs_;
    const PasonTable* pasons_;
    const MemberRules* rules_;
};

} // namespace vorn2
