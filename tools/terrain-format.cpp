// The terrain file's writer and reader (see terrain-format.h).
#include "tools/terrain-format.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/small-maths.h"
#include "game/obstacles.h"
#include "ovrecords.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {


// printf-style append to a string; the attribute has the compiler check each call's arguments
// against its format string.
void Appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

void Appendf(std::string &out, const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A negative result (an encoding error) or zero appends nothing. vsnprintf returns the length
    // the whole text would have had, so a result of 256 or more means the buffer holds only the
    // first 255 characters, and only those are appended.
    if (n > 0)
        out.append(line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

// An attribute name XML reads back as one name: a letter or '_' first, then letters,
// digits, '_', '-', '.' or ':'.
bool IsXmlName(const char *name)
{
    // A null or empty name fails here, as does one starting with a digit. Casting to unsigned char
    // keeps negative chars out of the ctype calls.
    if (!name || !(isalpha((unsigned char)name[0]) || name[0] == '_'))
        return false;
    // The first character is checked again, which it always passes. Examples: "x-1" and "ns:a"
    // pass; "a b" and "1x" fail.
    for (const char *c = name; *c; c++)
        if (!(isalnum((unsigned char)*c) || *c == '_' || *c == '-' || *c == '.' || *c == ':'))
            return false;
    return true;
}

// Appends attr="value" with the value escaped. A kept attribute whose name a lenient read
// took from a damaged file but that is no XML name is not written: written, it would
// turn the rest of the node into other attributes and nodes.
void AppendAttribute(std::string &out, const char *attr, const char *value)
{
    // The caller has already written the blank before the attribute, so a dropped attribute leaves
    // only an extra blank. XML reads that blank as ordinary whitespace between attributes.
    if (!IsXmlName(attr))
        return;
    out += attr;
    out += "=\"";
    AppendTerrainEscaped(out, value);
    out += "\"";
}

// Kept attributes after a node's own, each as ' key="value"' (after_blank: each as
// 'key="value" ', the node's text ending in a blank already).
void AppendKeptPairs(std::string &out, const TerrainKept::Pairs *pairs, bool after_blank)
{
    // A null list writes nothing. With after_blank, a pair ("flags", "3") is written as 'flags="3"
    // ', so the line's "/>" follows a blank either way.
    for (size_t i = 0; pairs && i < pairs->size(); i++) {
        if (!after_blank)
            out += " ";
        AppendAttribute(out, (*pairs)[i].first.c_str(), (*pairs)[i].second.c_str());
        if (after_blank)
            out += " ";
    }
}

// A node of kept pairs, each attribute as it was read, on its own line.
void AppendKeptNode(std::string &out, const TerrainKept::Pairs &pairs)
{
    // No id is written here. Kept nodes are read with every pair, "id" included, so a node's id
    // comes back among its own pairs.
    out += "\t\t<node";
    for (const auto &p : pairs) {
        out += " ";
        AppendAttribute(out, p.first.c_str(), p.second.c_str());
    }
    out += " />\n";
}

// A node's pairs but those of the named keys.
TerrainKept::Pairs PairsBut(const DMNode *node, std::initializer_list<const char *> skipped)
{
    // Pairs keep the node's order. A null key or value becomes an empty string; an empty key then
    // fails IsXmlName and is dropped on writing.
    TerrainKept::Pairs pairs;
    for (int i = 0; i < node->count; i++) {
        const DMValue &v = node->pairs[i];
        bool skip = false;
        for (const char *k : skipped)
            skip = skip || (v.key && strcmp(v.key, k) == 0);
        if (!skip)
            pairs.emplace_back(v.key ? v.key : "", v.value ? v.value : "");
    }
    return pairs;
}

const char *BitmapName(const ov_bitmap_t *b)
{
    return b && b->name ? b->name : "";
}

// A position of the file, within the range a placed thing can have.
float ValueCoordinate(const DMDatabase &db, const char *array, const DMNode *node, const char *key, float fallback)
{
    // The value is read under the data-number rule and then clamped, so x="2e6" gives 1000000 and
    // x="-5e6" gives -1000000.
    float f = DataFloat(kLevelRanges, db.name, array, node, key, fallback);
    return Clamp(f, -kTerrainMaxCoordinate, kTerrainMaxCoordinate);
}

// A position as the file writes it: truncated to an integer, within the range (not a
// number counts 0).
int TruncatedCoordinate(float v)
{
    // The limit is 1000000. Examples: 1234.9 is written as 1234, -2e6 as -1000000.
    const int limit = (int)kTerrainMaxCoordinate;
    return SaturatedInt(v, -limit, limit);
}

}  // namespace

void AppendTerrainEscaped(std::string &out, const char *text)
{
    // Null text appends nothing. Example: a"b&c becomes a\"b&amp;c.
    for (const char *p = text ? text : ""; *p; p++) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '&': out += "&amp;"; break;
        default: out += *p; break;
        }
    }
}

float TerrainDegreesToRadians(float degrees)
{
    // The division is done in double and the result narrowed to float. Example: 90 gives about
    // 1.5707964.
    return (float)(degrees / 180.0 * kPiDouble);
}

double TerrainRadiansToDegrees(float radians)
{
    // The result is returned as double so the writer formats the unrounded degrees. Example:
    // 1.5707964 gives about 90.0.
    return radians / kPiDouble * 180.0;
}

std::string FormatTerrain(const char *background, vec2_t bunker, const TerrainDecal *decals, int num_decals,
                          const Obstacle *obstacles, int num_obstacles, const TerrainKept *kept)
{
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    out += "<root>\n";
    out += "\t<array id=\"environment\">\n";
    // This copy lets the defaults be inserted without changing the caller's kept data.
    std::vector<TerrainKept::EnvironmentNode> environment;
    if (kept)
        environment = kept->environment;
    // Each of the editor's two nodes gets an entry if the read left none. With an environment
    // holding only a kept pad node, the order becomes background, pad, bunker; with no_bunker set,
    // it becomes background, pad.
    for (TerrainKept::EnvironmentNode::Kind own : {TerrainKept::EnvironmentNode::BACKGROUND,
                                                   TerrainKept::EnvironmentNode::BUNKER}) {
        if (own == TerrainKept::EnvironmentNode::BUNKER && kept && kept->no_bunker)
            continue;
        bool placed = false;
        for (const TerrainKept::EnvironmentNode &n : environment)
            placed = placed || n.kind == own;
        if (!placed)  // where the file had none: background first, then the bunker
            environment.insert(own == TerrainKept::EnvironmentNode::BACKGROUND ? environment.begin() :
                                                                                  environment.end(),
                               TerrainKept::EnvironmentNode{own, {}});
    }
    for (const TerrainKept::EnvironmentNode &n : environment) {
        if (n.kind == TerrainKept::EnvironmentNode::KEPT) {
            AppendKeptNode(out, n.pairs);
        } else if (n.kind == TerrainKept::EnvironmentNode::BACKGROUND) {
            // A null background is written as value="".
            out += "\t\t<node id=\"background\" ";
            AppendAttribute(out, "value", background);
            out += " />\n";
        } else if (!kept || !kept->no_bunker) {
            // The bunker's kept pairs were read without id, x and y, so none of those is written
            // twice.
            Appendf(out, "\t\t<node id=\"bunker\" x=\"%d\" y=\"%d\"", TruncatedCoordinate(bunker.x),
                    TruncatedCoordinate(bunker.y));
            // The conditional yields a temporary Pairs, which the range-for keeps alive for the
            // whole loop.
            for (const auto &p : kept ? kept->bunker : TerrainKept::Pairs()) {
                out += " ";
                AppendAttribute(out, p.first.c_str(), p.second.c_str());
            }
            out += " />\n";
        }
    }
    out += "\t</array>\n\n";

    out += "\t<array id=\"environment_decals\">\n";
    for (int i = 0; i < num_decals; i++) {
        const TerrainDecal &d = decals[i];
        out += "\t\t<node ";
        AppendAttribute(out, "bitmap", BitmapName(d.bitmap));
        // Decal angles keep two decimals: 0.5 radians is written as "28.65". Any blend other than
        // 1 writes an empty string, and it reads back as normal.
        Appendf(out, " x=\"%d\" y=\"%d\" angle=\"%.2f\" scale=\"%g\" r=\"%g\" g=\"%g\" b=\"%g\" a=\"%g\" %s",
                TruncatedCoordinate(d.x), TruncatedCoordinate(d.y), TerrainRadiansToDegrees(d.angle), (double)d.scale, (double)d.r,
                (double)d.g, (double)d.b, (double)d.a, d.blend == 1 ? "blend_mode=\"ADDITIVE\"" : "");
        out += " ";
        // Decals past the end of kept->decals get no extra attributes.
        AppendKeptPairs(out, kept && i < (int)kept->decals.size() ? &kept->decals[(size_t)i] : nullptr, true);
        out += "/>\n";
    }
    out += "\t</array>\n\n";

    out += "\t<array id=\"obstacles\">\n";
    for (int i = 0; i < num_obstacles; i++) {
        const Obstacle &o = obstacles[i];
        // A skipped obstacle still uses up its index, so kept->obstacles stays aligned with the
        // caller's array rather than with the nodes written.
        if (!o.type)
            continue;
        out += "\t\t<node ";
        AppendAttribute(out, "obstacle", o.type->name);
        Appendf(out, " x=\"%d\" y=\"%d\" angle=\"%g\" scale=\"%g\"", TruncatedCoordinate(o.pos.x),
                TruncatedCoordinate(o.pos.y), TerrainRadiansToDegrees(o.angle), (double)o.scale);
        // Each kept pair is preceded by a blank, and " />" closes the node.
        AppendKeptPairs(out, kept && i < (int)kept->obstacles.size() ? &kept->obstacles[(size_t)i] : nullptr, false);
        out += " />\n";
    }
    out += "\t</array>\n\n";
    // Other arrays are written after the obstacles, in the order they were read.
    if (kept) {
        for (const TerrainKept::Array &array : kept->arrays) {
            out += "\t<array ";
            AppendAttribute(out, "id", array.id.c_str());
            out += ">\n";
            for (const TerrainKept::Pairs &node : array.nodes)
                AppendKeptNode(out, node);
            out += "\t</array>\n\n";
        }
    }
    out += "</root>\n";
    return out;
}

bool ReadTerrain(const DMDatabase &db, TerrainImport *out)
{
    DMArray *env = db.GetArray("environment");
    DMArray *decals = db.GetArray("environment_decals");
    DMArray *obstacles = db.GetArray("obstacles");
    // The function returns here before anything is built, so *out is left as it was.
    if (!env && !decals && !obstacles)
        return false;

    // The result is built locally and assigned only at the end, so *out changes only when the read
    // succeeds.
    TerrainImport t;
    if (env) {
        // A background node without a "value" still keeps its place at the loop below; only
        // has_background stays false.
        if (DMNode *bg = env->GetNode("background")) {
            if (const char *v = bg->GetValue("value")) {
                t.has_background = true;
                t.background = v;
            }
        }
        for (int i = 0; i < env->GetSize(); i++) {
            const DMNode *n = env->GetNode(i);
            // Only the node that GetNode finds for its id becomes the editor's background or
            // bunker. Of two "bunker" nodes, the other one, or any node without an id, is kept
            // whole and written back verbatim.
            const bool first = n->id && env->GetNode(n->id) == n;  // the one of its id that is read
            if (first && strcmp(n->id, "background") == 0)
                t.kept.environment.push_back({TerrainKept::EnvironmentNode::BACKGROUND, {}});
            else if (first && strcmp(n->id, "bunker") == 0)
                t.kept.environment.push_back({TerrainKept::EnvironmentNode::BUNKER, {}});
            else
                t.kept.environment.push_back({TerrainKept::EnvironmentNode::KEPT, PairsBut(n, {})});
        }
        // A level without a "bunker" node is saved without one.
        t.kept.no_bunker = !env->GetNode("bunker");
        if (DMNode *bunker = env->GetNode("bunker")) {
            t.kept.bunker = PairsBut(bunker, {"id", "x", "y"});
            t.bunker.x = ValueCoordinate(db, "environment", bunker, "x", 200.0f);
            t.bunker.y = ValueCoordinate(db, "environment", bunker, "y", 200.0f);
            // "type" also stays among the bunker's kept pairs, so it is written back as it was.
            if (const char *kind = bunker->GetValue("type"))
                t.base_kind = kind;
        }
        // The pad node's value is read here, and the node is also kept whole as an environment
        // entry, so it is saved unchanged.
        if (DMNode *pad = env->GetNode("bunker_background")) {
            if (const char *v = pad->GetValue("value"))
                t.base_pad = v;
        }
    }
    // The three terrain arrays are recognised by pointer, and every other array is kept in
    // database order.
    for (int a = 0; a < db.GetNumberOfArrays(); a++) {
        const DMArray *array = db.GetArray(a);
        if (array == env || array == decals || array == obstacles)
            continue;
        TerrainKept::Array kept;
        kept.id = array->id ? array->id : "";
        for (int i = 0; i < array->GetSize(); i++)
            kept.nodes.push_back(PairsBut(array->GetNode(i), {}));
        t.kept.arrays.push_back(kept);
    }
    if (decals) {
        for (int i = 0; i < decals->GetSize(); i++) {
            const DMNode *n = decals->GetNode(i);
            TerrainImport::Decal d;
            const char *bitmap = n->GetValue("bitmap");
            d.bitmap = bitmap ? bitmap : "";
            d.x = ValueCoordinate(db, "environment_decals", n, "x", 100.0f);
            d.y = ValueCoordinate(db, "environment_decals", n, "y", 100.0f);
            // The angle is read in degrees and stored in radians. Scale and colour are not
            // clamped.
            d.angle = TerrainDegreesToRadians(DataFloat(kLevelRanges, db.name, "environment_decals", n, "angle", 0.0f));
            d.scale = DataFloat(kLevelRanges, db.name, "environment_decals", n, "scale", 1.0f);
            d.r = DataFloat(kLevelRanges, db.name, "environment_decals", n, "r", 1.0f);
            d.g = DataFloat(kLevelRanges, db.name, "environment_decals", n, "g", 1.0f);
            d.b = DataFloat(kLevelRanges, db.name, "environment_decals", n, "b", 1.0f);
            d.a = DataFloat(kLevelRanges, db.name, "environment_decals", n, "a", 1.0f);
            const char *blend = n->GetValue("blend_mode");
            // The match is exact and case-sensitive, so "additive" reads as normal.
            d.blend = blend && strcmp(blend, "ADDITIVE") == 0 ? 1 : 0;
            t.decals.push_back(d);
            // These pairs line up by index with t.decals, and an "id" pair, if the node has one,
            // is among them.
            t.kept.decals.push_back(
                PairsBut(n, {"bitmap", "x", "y", "angle", "scale", "r", "g", "b", "a", "blend_mode"}));
        }
    }
    if (obstacles) {
        for (int i = 0; i < obstacles->GetSize(); i++) {
            const DMNode *n = obstacles->GetNode(i);
            TerrainImport::Placed p;
            const char *name = n->GetValue("obstacle");
            p.obstacle = name ? name : "";
            p.x = ValueCoordinate(db, "obstacles", n, "x", 100.0f);
            p.y = ValueCoordinate(db, "obstacles", n, "y", 100.0f);
            p.angle = TerrainDegreesToRadians(DataFloat(kLevelRanges, db.name, "obstacles", n, "angle", 0.0f));
            p.scale = DataFloat(kLevelRanges, db.name, "obstacles", n, "scale", 1.0f);
            t.obstacles.push_back(p);
            // These pairs line up by index with t.obstacles; they hold every attribute except the
            // five that are read.
            t.kept.obstacles.push_back(PairsBut(n, {"obstacle", "x", "y", "angle", "scale"}));
        }
    }
    *out = t;
    return true;
}
