// The numbers of the data files: every numeric key of every data file the game reads
// numbers from against the range the game itself holds it to (the one table of each
// file, app/services/data-ranges.h, read by the game's one reader): a value outside its
// range, no number, not wholly one, a fraction for a whole-number key, or a number under
// a key no table declares. And the weapons as the game builds them through "inherit": a
// projectile that flies needs a speed and a range above 0, and a weapon someone carries
// as its own needs a reload that gives rounds back (a pick-up's loan may give none: the
// wielder returns to its own weapon when it is spent).
#include "contentcheck.h"
#include "dbread.h"

#include "app/services/data-numbers.h"
#include "app/services/data-ranges.h"
#include "app/services/dataman.h"
#include "ntextnumber.h"

#include <stdlib.h>
#include <string.h>

#include <map>

namespace contentcheck {

namespace {

std::string RangeText(const DataKeyRange &r)
{
    return Format("%s %g to %g", r.kind == DATA_WHOLE ? "a whole number" : "a number", r.low, r.high);
}

// True when the text is wholly a decimal number (a value the game could read as one).
bool LooksNumeric(const char *text)
{
    double v;
    return nTextReadDouble(text, &v, NTEXT_WHOLE_TEXT) == NTEXT_NUMBER;
}

// Every value of every node of the database against the file's table.
void CheckFile(DMDatabase *db, const std::string &rel, const DataFileRanges &ranges, Report *report)
{
    for (int a = 0; db && a < db->GetNumberOfArrays(); a++) {
        DMArray *array = db->GetArray(a);
        for (int i = 0; array && i < array->GetSize(); i++) {
            const DMNode *n = array->GetNode(i);
            for (int p = 0; p < n->count; p++) {
                const char *key = n->pairs[p].key;
                const char *value = n->pairs[p].GetValue();
                const DataKeyRange *range = DataFindRange(ranges, array->id, n->id, key);
                // A node without an id (a wave script's) by its place in the array.
                std::string where = n->id ? Format("array '%s' node '%s'", array->id ? array->id : "", n->id)
                                          : Format("array '%s' node %d", array->id ? array->id : "", i + 1);
                if (!range) {
                    if (LooksNumeric(value) && strcmp(key, "id") != 0)
                        report->Add(rel, Format("%s has \"%s\" %s, a number under a key with no declared range",
                                                where.c_str(), key, value));
                    continue;
                }
                const DataValueCheck read = DataCheckValue(*range, value);
                if (read.problem)
                    report->Add(rel, Format("%s has \"%s\" '%s', %s (%s)", where.c_str(), key, value, read.problem,
                                            RangeText(*range).c_str()));
            }
        }
    }
}

// A weapon as the game builds it: the start values, then its parent's (through any
// chain of "inherit"), then its own keys.
struct Built {
    double range = 100, range_random = 0, speed = 0, speed_random = 0, reload_size = 10;
    bool entity_class = false;
};

Built Build(DMArray *weapons, const std::string &id, int depth)
{
    Built b;
    DMNode *n = weapons->GetNode(id.c_str());
    if (!n)
        return b;
    std::string parent = Value(n, "inherit");
    if (!parent.empty() && parent != id && depth < 16)
        b = Build(weapons, parent, depth + 1);
    const std::pair<const char *, double *> keys[] = {
        {"projectile_range", &b.range},   {"projectile_range_random", &b.range_random},
        {"projectile_speed", &b.speed},   {"projectile_speed_random", &b.speed_random},
        {"reload_size", &b.reload_size},
    };
    for (const auto &k : keys)
        if (const char *v = n->GetValue(k.first))
            *k.second = nTextLeadingDouble(v);
    b.entity_class = Value(n, "projectile_class") == "ENTITY";  // never inherited
    return b;
}

void CheckBuiltWeapons(DMArray *weapons, DMArray *entities, DMArray *shop, Report *report)
{
    const char rel[] = "weapons.xml";
    // The weapons somebody carries as its own: an entity type's, a trooper upgrade's.
    std::map<std::string, std::string> own;
    for (int i = 0; entities && i < entities->GetSize(); i++) {
        std::string w = Value(entities->GetNode(i), "weapon");
        if (!w.empty())
            own.emplace(w, Format("type '%s'", Id(entities->GetNode(i)).c_str()));
    }
    for (int i = 0; shop && i < shop->GetSize(); i++) {
        std::string id = Id(shop->GetNode(i));
        size_t cut = id.compare(0, 6, "REARM_") == 0 ? id.find('_', 6) : std::string::npos;
        if (cut != std::string::npos)
            own.emplace(id.substr(cut + 1), Format("upgrade '%s'", id.c_str()));
        if (id == "PYRO_DEATHWISH")
            own.emplace("PyroDeathwish", "upgrade 'PYRO_DEATHWISH'");
    }
    for (int i = 0; i < weapons->GetSize(); i++) {
        std::string id = Id(weapons->GetNode(i));
        Built b = Build(weapons, id, 0);
        if (!b.entity_class) {
            if (b.speed <= 0)
                report->Add(rel, Format("weapon '%s' fires at speed %g (its shots would not fly forward)", id.c_str(),
                                        b.speed));
            if (b.range <= 0)
                report->Add(rel, Format("weapon '%s' has range %g (its shots would die at the muzzle)", id.c_str(),
                                        b.range));
            if (b.speed_random < 0 || b.speed_random > 1)
                report->Add(rel, Format("weapon '%s' has a speed random term of %g (a fraction, 0 to 1)", id.c_str(),
                                        b.speed_random));
            if (b.range_random < 0 || b.range_random > 1)
                report->Add(rel, Format("weapon '%s' has a range random term of %g (a fraction, 0 to 1)", id.c_str(),
                                        b.range_random));
        }
        auto carried = own.find(id);
        if (carried != own.end() && b.reload_size <= 0)
            report->Add(rel, Format("weapon '%s' of %s reloads no rounds: once its clip is empty it never fires "
                                    "again, and it has no weapon to return to",
                                    id.c_str(), carried->second.c_str()));
    }
}

}  // namespace

void CheckDataNumbers(const Tree &tree, Report *report)
{
    for (const std::string &rel : tree.Files())
        if (const DataFileRanges *ranges = DataRangesOfFile(rel.c_str()))
            CheckFile(Db(tree, rel), rel, *ranges, report);
    DMArray *weapons = Array(tree, "weapons.xml", "weapons");
    if (weapons)
        CheckBuiltWeapons(weapons, Array(tree, "entities.xml", "entities"), Array(tree, "shop.xml", "Upgrades"),
                          report);
}

void CheckLevelNumbers(DMDatabase *level, const std::string &rel, Report *report)
{
    CheckFile(level, rel, kLevelRanges, report);
}

}  // namespace contentcheck
