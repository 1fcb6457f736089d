// The battle's data files against each other and against the code: "entities.xml"
// (behaviours, variants, groups, the weapon layer, commanded types, the types the code
// names, the trooper classes of the game's table), "weapons.xml" (names, projectiles,
// parents, the weapons the code names), "powerups.xml" (the ids the code and the pick-up
// types name) and "shop.xml" (REARM ids). Each rule runs when its files are in the tree.
#include "contentcheck.h"
#include "dbread.h"

#include "app/services/dataman.h"
#include "game/trooper-classes.h"

namespace contentcheck {

namespace {

// True only when the array exists and holds a node with that id, so a null array counts as lacking
// every id. Callers that should skip a rule when a file is absent test the array for null before
// calling this.
bool Has(const DMArray *a, const std::string &id)
{
    return a && a->GetNode(id.c_str()) != nullptr;
}

// The 23 behaviour names an "ai" key may take. After the loop in CheckEntities, each name here
// that no type uses is reported as well.
const char *const kBehaviours[] = {"Default", "Player", "Trooper", "BaseBunker", "Seeker", "SeekerLeaper",
                                   "SeekerFlyer", "Splitter", "QuadSplitter", "Spawner", "BossSplitter", "Mine",
                                   "WaypointAttacker", "HangAround", "HiveMind", "Kamikaze", "Bullet", "Rocket",
                                   "RocketNapalm", "Flame", "Ice", "Gas", "Powerup"};
// The allowed values of a type's "type" key. An empty "type" is the plain type and is never looked
// up here.
const char *const kVariants[] = {"ProjectileTrailed", "ProjectileSimple", "ProjectileFlame", "Structure", "Powerup",
                                 "PowerupParachute"};
// Types the game's code asks the stock for by name, besides the trooper classes' types
// (the game's class table).
const char *const kCodeTypes[] = {"BaseBunker",     "BaseLauncher",     "BasePowerPlant", "MedTent",
                                  "UnarmedTrooper", "AlienPet",         "Hound",          "ProjectileFlame",
                                  "ProjectileLead", "Powerup",          "PowerupParachute", "PowerupScore",
                                  "PowerupHealth",  "PowerupSuperWeapon"};
// Weapons the code names: those it arms or fires itself, and those whose kills it counts
// as burns, gas or blasts.
const char *const kCodeWeapons[] = {"FireTrail",          "PyroGas",           "PyroDeathwish", "RocketLauncher",
                                    "AlienPlasmGun",      "BazookaBoom",       "MinigunFireBullets",
                                    "ShotgunFirePellets", "BazookaNapalm",     "Pyro",          "PyroPower"};
// Power-ups the code looks up by id.
const char *const kCodePowerups[] = {"POWERUP_HEALTH", "POWERUP_MONEY", "POWERUP_BOOM"};

// A linear search comparing by text. Callers pass n as the array's size over the size of one
// pointer, which gives 23 for kBehaviours.
bool Among(const std::string &s, const char *const *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (s == list[i])
            return true;
    return false;
}

// ents is non-null because CheckBattleData calls this only then. weps or pows may be null; the
// rules that need them are then skipped and the other rules still run.
void CheckEntities(DMArray *ents, DMArray *weps, DMArray *pows, Report *report)
{
    const char rel[] = "entities.xml";
    // A count over 96 is reported once, and every type is still checked below.
    if (ents->GetSize() > 96)
        report->Add(rel, Format("has %d types (at most 96)", ents->GetSize()));
    // Collects every "ai" value seen, unknown ones included, for the unused-behaviour pass after
    // the loop.
    std::set<std::string> used;
    for (int i = 0; i < ents->GetSize(); i++) {
        DMNode *n = ents->GetNode(i);
        std::string id = Id(n), ai = Value(n, "ai"), type = Value(n, "type");
        if (!Among(ai, kBehaviours, sizeof kBehaviours / sizeof *kBehaviours))
            report->Add(rel, Format("type '%s' has unknown behaviour '%s'", id.c_str(), ai.c_str()));
        used.insert(ai);
        if (!type.empty() && !Among(type, kVariants, sizeof kVariants / sizeof *kVariants))
            report->Add(rel, Format("type '%s' has unknown variant '%s'", id.c_str(), type.c_str()));
        // This is a substring test, so any "flags" text that contains POWERUP marks the type as a
        // pick-up.
        bool pickup = Value(n, "flags").find("POWERUP") != std::string::npos;
        if (pickup && Value(n, "friend_group") != "PLAYERS")
            report->Add(rel,
                        Format("pick-up '%s' is not in group PLAYERS (troopers could not collect it)", id.c_str()));
        // The weapon is looked up only when weapons.xml gave its array; otherwise the rule is
        // skipped rather than reported.
        std::string weapon = Value(n, "weapon");
        if (!weapon.empty() && weps && !Has(weps, weapon))
            report->Add(rel, Format("type '%s' has unknown weapon '%s'", id.c_str(), weapon.c_str()));
        // The plain type draws its second sprite turned by the aim plus "barrel_angle",
        // which is 1 rad when absent: the gun would point off the aim.
        if (type.empty() && n->GetValue("bm_move2") && !n->GetValue("barrel_angle"))
            report->Add(rel, Format("type '%s' has a weapon layer but no \"barrel_angle\"", id.c_str()));
        // The commanded type is looked up in the same array, so a type that names itself passes.
        std::string commanded = Value(n, "controls_entities");
        if (!commanded.empty() && !Has(ents, commanded))
            report->Add(rel, Format("type '%s' controls unknown type '%s'", id.c_str(), commanded.c_str()));
        // "RANDOM" is accepted without a lookup. The parameter is checked only on pick-ups and
        // only when the power-up array loaded.
        std::string parm = Value(n, "ai_parm_str");
        if (pickup && pows && !parm.empty() && parm != "RANDOM" && !Has(pows, parm))
            report->Add(rel, Format("pick-up '%s' carries unknown power-up '%s'", id.c_str(), parm.c_str()));
    }
    // This runs after the loop, so used holds the behaviours of all types. Each list entry missing
    // from it yields one report.
    for (const char *b : kBehaviours)
        if (!used.count(b))
            report->Add(rel, Format("no type uses behaviour '%s'", b));
    // Every listed name must be the id of some type, whatever its behaviour.
    for (const char *t : kCodeTypes)
        if (!Has(ents, t))
            report->Add(rel, Format("has no type '%s' (the game's code uses it)", t));
    // Each class in the game's trooper class table must also have its type here, reported with the
    // same message as the types the code names.
    for (const TrooperClass &c : kTrooperClasses)
        if (!Has(ents, c.type))
            report->Add(rel, Format("has no type '%s' (the game's code uses it)", c.type));
}

// ents may be null, and the projectile-type rule is then skipped. The parent rule needs only weps.
void CheckWeapons(DMArray *weps, DMArray *ents, Report *report)
{
    const char rel[] = "weapons.xml";
    if (weps->GetSize() > 64)
        report->Add(rel, Format("has %d weapons (at most 64)", weps->GetSize()));
    for (int i = 0; i < weps->GetSize(); i++) {
        DMNode *n = weps->GetNode(i);
        std::string id = Id(n);
        // CheckRearms splits "REARM_<type>_<weapon>" at the '_' after the type and rejects a
        // weapon part that holds another '_'. A weapon with a '_' in its id could therefore never
        // be rearmed.
        if (id.find('_') != std::string::npos)
            report->Add(rel, Format("weapon '%s' has a '_' (REARM tokens split at it)", id.c_str()));
        std::string projectile = Value(n, "projectile_entity"), parent = Value(n, "inherit");
        if (!projectile.empty() && ents && !Has(ents, projectile))
            report->Add(rel, Format("weapon '%s' fires unknown type '%s'", id.c_str(), projectile.c_str()));
        // Only the direct parent's existence is checked; the chain of parents is not followed.
        if (!parent.empty() && !Has(weps, parent))
            report->Add(rel, Format("weapon '%s' inherits unknown weapon '%s'", id.c_str(), parent.c_str()));
        // A weapon of class ENTITY lays entities, so it needs a projectile type. That type's
        // existence is checked above when entities.xml loaded.
        if (Value(n, "projectile_class") == "ENTITY" && projectile.empty())
            report->Add(rel, Format("weapon '%s' lays entities but names no \"projectile_entity\"", id.c_str()));
    }
    for (const char *w : kCodeWeapons)
        if (!Has(weps, w))
            report->Add(rel, Format("has no weapon '%s' (the game's code uses it)", w));
}

void CheckPowerups(DMArray *pows, Report *report)
{
    const char rel[] = "powerups.xml";
    for (int i = 0; i < pows->GetSize(); i++) {
        DMNode *n = pows->GetNode(i);
        // Compares the node's own "id" key with the id the array knows it by; the message says the
        // loader skips a node where these differ.
        if (Value(n, "id") != Id(n))
            report->Add(rel, Format("power-up '%s' has no matching \"id\" key (the loader skips it)", Id(n).c_str()));
    }
    for (const char *p : kCodePowerups)
        if (!Has(pows, p))
            report->Add(rel, Format("has no power-up '%s' (the game's code uses it)", p));
    // The GetNode on the right runs only after Has found the node, so it is not null there.
    if (Has(pows, "POWERUP_HEALTH") && !pows->GetNode("POWERUP_HEALTH")->GetValue("fx_activate"))
        report->Add(rel, "power-up 'POWERUP_HEALTH' has no \"fx_activate\"");
}

// "REARM_<type>_<weapon>": a real trooper type, a real weapon, the type upgraded, and for
// a trooper class the class's upgrade feature (the subtitle the upgrade screens show).
void CheckRearms(DMArray *shop, DMArray *ents, DMArray *weps, Report *report)
{
    // Entries whose id does not begin with "REARM_" are ignored.
    for (int i = 0; i < shop->GetSize(); i++) {
        DMNode *n = shop->GetNode(i);
        std::string id = Id(n);
        if (id.compare(0, 6, "REARM_") != 0)
            continue;
        // The search starts at 6, just past "REARM_", so the type is the text up to the next '_'.
        // For example, "REARM_X_Y" gives type "X" and weapon "Y", while "REARM_X_Y_Z" gives weapon
        // "Y_Z" and is rejected below.
        size_t cut = id.find('_', 6);
        std::string type = cut == std::string::npos ? id.substr(6) : id.substr(6, cut - 6);
        std::string weapon = cut == std::string::npos ? "" : id.substr(cut + 1);
        // The rules form an else-if chain, so each entry gets at most one report: the first rule
        // it breaks. The "ai" lookup through GetNode(type) is reached only after Has found the
        // type. An id with no second '_' or an empty weapon part, such as "REARM_X_", is
        // malformed. The class-upgrade rule applies only when TrooperClassOfType finds a class.
        if (cut == std::string::npos || weapon.empty() || weapon.find('_') != std::string::npos)
            report->Add("shop.xml", Format("'%s' is not REARM_<type>_<weapon>", id.c_str()));
        else if (ents && !Has(ents, type))
            report->Add("shop.xml", Format("'%s' names unknown type '%s'", id.c_str(), type.c_str()));
        else if (ents && Value(ents->GetNode(type.c_str()), "ai") != "Trooper")
            report->Add("shop.xml", Format("'%s' rearms '%s', which is no trooper", id.c_str(), type.c_str()));
        else if (weps && !Has(weps, weapon))
            report->Add("shop.xml", Format("'%s' names unknown weapon '%s'", id.c_str(), weapon.c_str()));
        else if (Value(n, "upgraded_ent_types") != type)
            report->Add("shop.xml", Format("'%s' has \"upgraded_ent_types\" '%s' (the type it rearms is '%s')",
                                           id.c_str(), Value(n, "upgraded_ent_types").c_str(), type.c_str()));
        else if (const TrooperClass *c = TrooperClassOfType(type.c_str());
                 c && Value(n, "additional_feature") != c->upgrade)
            report->Add("shop.xml", Format("'%s' has \"additional_feature\" '%s' (a '%s' upgrade is '%s')",
                                           id.c_str(), Value(n, "additional_feature").c_str(), type.c_str(),
                                           c->upgrade));
    }
}

}  // namespace

// A file that is present but lacks its array is reported, and a null array skips that file's
// rules. Each file's rules still run when another file is missing; only the cross-file lookups
// into the missing one are skipped.
void CheckBattleData(const Tree &tree, Report *report)
{
    DMArray *ents = Array(tree, "entities.xml", "entities");
    DMArray *weps = Array(tree, "weapons.xml", "weapons");
    DMArray *pows = Array(tree, "powerups.xml", "powerups");
    DMArray *shop = Array(tree, "shop.xml", "Upgrades");
    if (tree.Has("entities.xml") && !ents)
        report->Add("entities.xml", "has no array \"entities\"");
    if (tree.Has("weapons.xml") && !weps)
        report->Add("weapons.xml", "has no array \"weapons\"");
    if (tree.Has("powerups.xml") && !pows)
        report->Add("powerups.xml", "has no array \"powerups\"");
    if (tree.Has("shop.xml") && !shop)
        report->Add("shop.xml", "has no array \"Upgrades\"");
    // The four checks share nothing but the report, so their order sets only the order of the
    // reports.
    if (ents)
        CheckEntities(ents, weps, pows, report);
    if (weps)
        CheckWeapons(weps, ents, report);
    if (pows)
        CheckPowerups(pows, report);
    if (shop)
        CheckRearms(shop, ents, weps, report);
}

}  // namespace contentcheck
