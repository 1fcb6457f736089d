// Database files: the XML format (read with XMLReader, written here), and the
// ';'-separated format (read with CSVReader, never written).
//
// Written XML: a declaration, "<root>", then per array an empty line, the array tag,
// one "node" element per node (pairs in order; nodes of six pairs or more spread one
// pair a line and followed by an empty line) and the closing tag; then "</root>".
// Ids and values are escaped (\\ \" \n \r \t and "&amp;"), so every value reads back
// exactly; a key that cannot be written as an attribute name is left out.
//
// What is written reads back whole by XMLReader: before a save every tag is held to the
// longest block the reader holds (XML_MAX_BLOCK) and every node to the pairs a tag holds
// (XML_MAX_ATTRIBUTES). The held text is kept in the database too, so what the file
// holds is what the program holds, and each hold is said once, when it is made.
#include "app/services/dataman.h"

#include "app/services/csvreader.h"
#include "app/services/dev-edit-fallback.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/xmlreader.h"
#include "nstring.h"
#include "orvex.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kUnknownType[] = "Unknown database file type '%s'.\nSupported formats are: .csv .xml";


// Characters of a tag the writer spends beside its keys and values: the brackets, the
// element name and a margin for the blanks the reader keeps.
const size_t kTagFrame = 64;
// The longest key: every pair a tag holds, each with its longest key, fits the block.
const size_t kLongestKey = (XML_MAX_BLOCK - kTagFrame) / XML_MAX_ATTRIBUTES - 4;

// A key is written as an attribute name: it must read back as one.
bool KeyWritable(const char *key)
{
    return key && key[0] && strlen(key) <= kLongestKey && !strpbrk(key, " \t\r\n=\"<>/");
}

// How a character is written in a value: its escape, or null for itself.
const char *EscapeOf(char c)
{
    switch (c) {
    case '\\': return "\\\\";
    case '"': return "\\\"";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '&': return "&amp;";
    default: return nullptr;
    }
}

size_t EscapedLength(char c)
{
    const char *escape = EscapeOf(c);
    return escape ? strlen(escape) : 1;
}

size_t EscapedLength(const char *text)
{
    size_t n = 0;
    for (const char *p = text ? text : ""; *p; p++)
        n += EscapedLength(*p);
    return n;
}

void AppendEscaped(std::string &out, const char *text)
{
    for (const char *p = text ? text : ""; *p; p++) {
        if (const char *escape = EscapeOf(*p))
            out += escape;
        else
            out += *p;
    }
}

// Cuts the text in place where its written form would pass `room` characters (never
// inside an escape); the characters kept.
size_t CutToWritten(char *text, size_t room)
{
    size_t written = 0, kept = 0;
    for (; text[kept]; kept++) {
        written += EscapedLength(text[kept]);
        if (written > room)
            break;
    }
    text[kept] = '\0';
    return kept;
}

// The largest written length each value may keep so that all of them together fit
// `room`: the short ones whole, the long ones sharing the rest alike.
size_t ShareOfRoom(std::vector<size_t> lengths, size_t room)
{
    std::sort(lengths.begin(), lengths.end());
    size_t left = room;
    for (size_t i = 0; i < lengths.size(); i++) {
        const size_t sharing = lengths.size() - i;
        if (lengths[i] * sharing > left)
            return left / sharing;
        left -= lengths[i];
    }
    return room;
}

// A name as a message shows it: a long one by its first characters.
std::string Shown(const char *name)
{
    const size_t kShown = 40;
    std::string text = name ? name : "";
    if (text.size() > kShown)
        text = text.substr(0, kShown) + "...";
    return text;
}

void SayHeld(const char *file, const DMArray *array, const char *node, const char *key, size_t was, size_t kept)
{
    ov->OV_Printf("Database '%s': the value of '%s' in node '%s' of array '%s' is %zu characters long; written as its "
                  "first %zu, so that it reads back whole.\n",
                  file, Shown(key).c_str(), Shown(node).c_str(), Shown(array->id).c_str(), was, kept);
}

// Holds a node to one tag the reader reads whole: its writable pairs to the pairs a tag
// holds (the later ones are dropped), then its values to the block left by the keys.
void HoldNode(const char *file, const DMArray *array, DMNode *node)
{
    int writable = 0;
    for (int p = 0; p < node->count;) {
        if (!KeyWritable(node->pairs[p].key) || ++writable <= XML_MAX_ATTRIBUTES) {
            p++;
            continue;
        }
        ov->OV_Printf("Database '%s': node '%s' of array '%s' has more than the %d pairs a node holds; '%s' is not "
                      "written.\n",
                      file, Shown(node->id).c_str(), Shown(array->id).c_str(), (int)XML_MAX_ATTRIBUTES,
                      Shown(node->pairs[p].key).c_str());
        nStringFree(node->pairs[p].key);
        nStringFree(node->pairs[p].value);
        for (int q = p; q + 1 < node->count; q++) {
            node->pairs[q].key = node->pairs[q + 1].key;
            node->pairs[q].value = node->pairs[q + 1].value;
        }
        node->count--;
        node->pairs[node->count].key = node->pairs[node->count].value = nullptr;
    }
    size_t room = XML_MAX_BLOCK - kTagFrame;
    std::vector<size_t> lengths;
    for (int p = 0; p < node->count; p++) {
        if (!KeyWritable(node->pairs[p].key))
            continue;
        room -= strlen(node->pairs[p].key) + 4;  // key="value" and the blank after it
        lengths.push_back(EscapedLength(node->pairs[p].value));
    }
    const size_t share = ShareOfRoom(lengths, room);
    for (int p = 0; p < node->count; p++) {
        DMValue &pair = node->pairs[p];
        if (!KeyWritable(pair.key) || !pair.value || EscapedLength(pair.value) <= share)
            continue;
        const size_t was = strlen(pair.value);
        const size_t kept = CutToWritten(pair.value, share);
        SayHeld(file, array, node->id, pair.key, was, kept);
        if (nStringsMatch(pair.key, "id")) {
            nStringFree(node->id);
            node->id = nStringDuplicate(pair.value);
        }
    }
}


void AppendNode(std::string &out, const DMNode *node)
{
    int writable = 0;
    for (int p = 0; p < node->count; p++) {
        if (KeyWritable(node->pairs[p].key))
            writable++;
        else
            ov->OV_Popupf(1, "Skipping key '%s' of node '%s': not writable.\n",
                          node->pairs[p].key ? node->pairs[p].key : "", node->id ? node->id : "");
    }
    bool spread = writable > 5;
    out += "\t\t<node ";
    for (int p = 0; p < node->count; p++) {
        if (!KeyWritable(node->pairs[p].key))
            continue;
        out += node->pairs[p].key;
        out += "=\"";
        AppendEscaped(out, node->pairs[p].value);
        out += "\" ";
        if (spread)
            out += "\n\t\t ";
    }
    out += "/>\n";
    if (spread)
        out += "\n";
}

// Says once that a database file did not load whole. A file of the program's (any name
// but a player's "user://" one, whose owners say it their way) is said in every run's
// log, as a developer popup in developer runs and as an error line in the others. True
// when it was logged as an error (one the log's closing count counts).
bool SayNotWhole(const char *file, const char *format, const char *shown, const char *why)
{
    if (ov->OV_Popupf(1, format, shown, why))
        return false;
    if (file && strncmp(file, "user://", 7) != 0) {
        ov->OV_PrintDebugf(2, format, shown, why);
        return true;
    }
    return false;
}

}  // namespace

bool DMDatabase::Load(const char *file)
{
    char *copy = nStringDuplicate(file);
    nStringFree(name);
    name = copy;
    parse_error = false;
    if (!file || strlen(file) < 4)
        return false;
    if (nStringEndsWithIncaseSensitive(file, ".xml") || nStringEndsWithIncaseSensitive(file, ".dat")) {
        bool loaded = LoadXML(file);
        if (!parse_error)
            return loaded;
        // A developer edit that does not read gives way to the shipped file.
        std::string opened = OpenedFileName(file);
        if (!IsDevEditFile(opened.c_str()) || !SetDamagedDevEditAside(opened.c_str(), "its XML does not read whole"))
            return loaded;
        for (int i = 0; i < arrays.Count(); i++)
            delete arrays[i];
        arrays.Clear();
        return LoadXML(file);
    }
    if (nStringEndsWithIncaseSensitive(file, ".csv"))
        return LoadCSV(file);
    ov->OV_Popupf(1, kUnknownType, file);
    return false;
}

bool DMDatabase::LoadXML(const char *file)
{
    parse_error = false;
    no_element = false;
    damage.clear();
    damage_logged = false;
    XMLReader reader;
    const char *shown = name ? name : "";
    if (!reader.OpenFile(file)) {
        // "Not found" only for what is missing; a file that is there says why it did not
        // load. One that opens but is not XML (or cannot be read whole) is damaged.
        switch (reader.GetOpenResult()) {
        case XMLReader::OpenResult::Unreadable:
            damage = reader.GetOpenReason();
            damage_logged = SayNotWhole(file, "XML Array File '%s' cannot be read (%s)!\n", shown,
                                        reader.GetOpenReason().c_str());
            break;
        case XMLReader::OpenResult::NotXML:
            damage = "it is not XML";
            damage_logged = SayNotWhole(file, "XML Array File '%s' is damaged: %s!\n", shown, damage.c_str());
            break;
        case XMLReader::OpenResult::Missing:
        case XMLReader::OpenResult::Opened:
            ov->OV_Popupf(1, "XML Array File '%s' not found!\n", shown);
            break;
        }
        parse_error = file && file[0] && FileOpens(file);
        return false;
    }
    // The declaration, when there is one, and the root element.
    XMLBlock *first = reader.ReadNextBlock();
    if (first && first->name && first->name[0] == '?')
        first = reader.ReadNextBlock();
    no_element = !first;
    int array_count = 0, node_count = 0;
    const char *open_array = nullptr;  // the id of an array the file ends inside
    while (!reader.EndOfFile()) {
        XMLBlock *block = reader.ReadNextBlock();
        if (!block)
            break;
        if (!nStringsMatch(block->name, "array") || block->closing)
            continue;
        DMArray *array = new DMArray;
        for (int i = 0; i < block->count; i++) {
            if (nStringsMatch(block->attr_names[i], "id")) {
                array->id = nStringDuplicate(block->attr_values[i]);
                break;
            }
        }
        arrays.InsertLast(array);
        bool closed = false;
        block = reader.ReadNextBlock();
        while (block) {
            if (nStringsMatch(block->name, "array") && block->closing) {
                closed = true;
                break;
            }
            if (!nStringsMatch(block->name, "node")) {
                block = reader.ReadNextBlock();  // other elements and stray text are skipped
                continue;
            }
            DMNode *node = new DMNode;
            for (int i = 0; i < block->count; i++) {
                node->AppendPair(block->attr_names[i], block->attr_values[i]);
                if (nStringsMatch(block->attr_names[i], "id")) {
                    nStringFree(node->id);
                    node->id = nStringDuplicate(block->attr_values[i]);
                }
            }
            array->nodes.InsertLast(node);
            node_count++;
            block = reader.ReadNextBlock();
            if (!block) {
                ov->OV_Popupf(1, "Error parsing file '%s'\n", file);
                parse_error = true;
                break;
            }
            if (!block->name) {
                node->AppendPair("DATA", block->attr_values[0]);
                reader.ReadNextBlock();  // the closing "node" tag
                block = reader.ReadNextBlock();
            }
        }
        if (!closed) {
            parse_error = true;  // cut short inside the array
            if (!open_array)
                open_array = array->id ? array->id : "";
        }
        array_count++;
    }
    if (reader.GetErrorCount() > 0)
        parse_error = true;
    if (parse_error) {
        damage = !reader.GetProblem().empty() ? reader.GetProblem()
                 : open_array                 ? std::string("it ends before array '") + open_array + "' is closed"
                                              : std::string("it does not read whole");
        damage_logged = SayNotWhole(file, "XML Array File '%s' is damaged: %s!\n", shown, damage.c_str());
    }
    ov->OV_Printf("%d Arrays loaded with total %d nodes.\n", array_count, node_count);
    return true;
}

bool DMDatabase::LoadCSV(const char *file)
{
    parse_error = false;
    CSVReader reader;
    if (!reader.OpenFile(file)) {
        const FileFailure why = LastFileFailure(file);
        if (FileMissing(file))
            ov->OV_Popupf(1, "CSV Array File '%s' not found!\n", name ? name : "");
        else
            ov->OV_Popupf(1, "CSV Array File '%s' cannot be read (%s)!\n", name ? name : "",
                          FailureWords(file, why).c_str());
        return false;
    }
    DMArray *array = new DMArray;
    arrays.InsertLast(array);
    int node_count = 0;
    int columns = reader.GetNumberOfColumns();
    char *field = (char *)malloc(4096);
    // Without columns nothing is ever consumed: the reading ends at once.
    while (columns > 0 && !reader.EndOfFile()) {
        int32_t before = reader.GetPosition();
        DMNode *node = new DMNode;
        for (int c = 0; c < columns; c++) {
            const char *value = reader.ReadNextAsString(field, 4096);
            node->AppendPair(reader.GetColumnName(c), value ? value : "");
        }
        if (reader.GetPosition() == before) {
            delete node;
            break;
        }
        array->nodes.InsertLast(node);
        node_count++;
    }
    free(field);
    reader.CloseFile();
    ov->OV_Printf("%d CSV Arrays loaded with total %d nodes.\n", 1, node_count);
    return true;
}

bool DMDatabase::Save(const char *file)
{
    if (!file || strlen(file) < 4)
        return false;
    if (nStringEndsWithIncaseSensitive(file, ".xml"))
        return SaveXML(file);
    ov->OV_Popupf(1, kUnknownType, file);
    return false;
}

char *DMDatabase::FormatXML(size_t *length) const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
    for (int a = 0; a < arrays.Count(); a++) {
        const DMArray *array = arrays[a];
        if (array->id) {
            out += "\n\t<array id=\"";
            AppendEscaped(out, array->id);
            out += "\">\n";
        } else {
            out += "\n\t<array>\n";
        }
        for (int n = 0; n < array->nodes.Count(); n++)
            AppendNode(out, array->nodes[n]);
        out += "\t</array>\n";
    }
    out += "</root>\n";
    *length = out.size();
    char *text = (char *)malloc(out.size() + 1);
    if (text)
        memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

void DMDatabase::HoldToReader(const char *file)
{
    const char *shown = file ? file : "";
    for (int a = 0; a < arrays.Count(); a++) {
        DMArray *array = arrays[a];
        if (array->id && EscapedLength(array->id) > XML_MAX_BLOCK - kTagFrame) {
            const size_t was = strlen(array->id);
            const size_t kept = CutToWritten(array->id, XML_MAX_BLOCK - kTagFrame);
            ov->OV_Printf("Database '%s': an array id is %zu characters long; written as its first %zu, so that it "
                          "reads back whole.\n",
                          shown, was, kept);
        }
        for (int n = 0; n < array->nodes.Count(); n++)
            HoldNode(shown, array, array->nodes[n]);
    }
}

bool DMDatabase::SaveXML(const char *file)
{
    HoldToReader(file);
    size_t length = 0;
    char *text = FormatXML(&length);
    if (!text)
        return false;
    bool ok = SaveFileReplacing(file, text, length);
    free(text);
    return ok;
}
