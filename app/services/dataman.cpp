// The data registry and the records of its databases (the file readers and the writer
// are in dbfiles.cpp).
#include "app/services/dataman.h"

#include "app/services/filehelpers.h"

#include "ntextnumber.h"
#include "nstring.h"
#include "orvex.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zlib.h>

// --- DMValue

DMValue::DMValue(const DMValue &other)
    : key(nStringDuplicate(other.key)), value(nStringDuplicate(other.value))
{
}

DMValue &DMValue::operator=(const DMValue &other)
{
    if (this != &other) {
        // Both copies are made before the old strings are freed, so the pair never holds a freed
        // pointer, even for a moment.
        char *k = nStringDuplicate(other.key);
        char *v = nStringDuplicate(other.value);
        nStringFree(key);
        nStringFree(value);
        key = k;
        value = v;
    }
    return *this;
}

DMValue::~DMValue()
{
    nStringFree(key);
    nStringFree(value);
}

int DMValue::GetValueInt() const
{
    // Only the leading number counts, so a value of "12abc" reads as 12.
    return nTextLeadingInt(value);
}

float DMValue::GetValueFloat() const
{
    return nTextLeadingFloat(value);
}

void DMValue::SetValue(const char *text)
{
    if (!text)
        return;
    // The copy is made before the old value is freed, so passing this pair's own value string back
    // in is harmless.
    char *copy = nStringDuplicate(text);
    nStringFree(value);
    value = copy;
}

void DMValue::SetValueInt(int number)
{
    // Sixteen characters hold the longest int text, "-2147483648", which is eleven characters plus
    // the terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", number);
    SetValue(text);
}

void DMValue::SetValueFloat(float number)
{
    char text[32];
    // %g keeps six significant digits, so 3.14159265f is stored as "3.14159".
    snprintf(text, sizeof text, "%g", (double)number);
    SetValue(text);
}

// --- DMNode

DMNode::~DMNode()
{
    nStringFree(id);
    // delete[] runs each DMValue destructor, and that frees every pair's key and value.
    delete[] pairs;
}

const char *DMNode::GetValue(const char *key) const
{
    if (!key)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (nStringsMatch(pairs[i].key, key))
            return pairs[i].value;
    return nullptr;
}

// The block is reallocated with exactly one more pair; the old pairs move over.
void DMNode::AppendPair(const char *key, const char *value)
{
    // The old pairs' pointers move into the new block and are nulled in the old one, so the
    // delete[] below frees no moved string. Each append moves every existing pair: a node of 3
    // pairs allocates 4 and moves 3.
    DMValue *block = new DMValue[count + 1];
    for (int i = 0; i < count; i++) {
        block[i].key = pairs[i].key;
        block[i].value = pairs[i].value;
        pairs[i].key = nullptr;
        pairs[i].value = nullptr;
    }
    block[count].key = nStringDuplicate(key);
    block[count].value = nStringDuplicate(value);
    delete[] pairs;
    pairs = block;
    count++;
}

void DMNode::SetValue(const char *key, const char *value)
{
    if (!key)
        return;
    // An "id" key renames the node first, then updates or appends the pair below. The node's id
    // and the pair each hold their own copy.
    if (strcmp(key, "id") == 0) {
        char *copy = nStringDuplicate(value);
        nStringFree(id);
        id = copy;
    }
    for (int i = 0; i < count; i++) {
        if (nStringsMatch(pairs[i].key, key)) {
            pairs[i].SetValue(value);
            return;
        }
    }
    // Reached only when no pair has this key.
    AppendPair(key, value);
}

void DMNode::RemoveValue(const char *key)
{
    if (!key)
        return;
    for (int i = 0; i < count; i++) {
        if (!nStringsMatch(pairs[i].key, key))
            continue;
        nStringFree(pairs[i].key);
        nStringFree(pairs[i].value);
        // Later pairs shift down one slot. Removing index 1 of 4 moves pairs 2 and 3 into slots 1
        // and 2, then nulls slot 3. The block keeps its size, and the nulled slot frees nothing
        // when delete[] runs.
        for (int j = i; j + 1 < count; j++) {
            pairs[j].key = pairs[j + 1].key;
            pairs[j].value = pairs[j + 1].value;
        }
        count--;
        pairs[count].key = nullptr;
        pairs[count].value = nullptr;
        return;
    }
}

// --- DMArray

DMArray::DMArray()
{
    nodes.SetShrink(true);
}

DMArray::~DMArray()
{
    for (int i = 0; i < nodes.Count(); i++)
        delete nodes[i];
    nStringFree(id);
}

DMNode *DMArray::GetNode(int index) const
{
    return index >= 0 && index < nodes.Count() ? nodes[index] : nullptr;
}

DMNode *DMArray::GetNode(const char *node_id) const
{
    int i = GetNodeIndexById(node_id);
    return i >= 0 ? nodes[i] : nullptr;
}

int DMArray::GetNodeIndexById(const char *node_id) const
{
    // Nodes without an id never match here, since a null id returns at once.
    if (!node_id)
        return -1;
    for (int i = 0; i < nodes.Count(); i++)
        if (nStringsMatch(nodes[i]->id, node_id))
            return i;
    return -1;
}

const char *DMArray::GetNodeValue(int index, const char *key) const
{
    DMNode *node = GetNode(index);
    return node ? node->GetValue(key) : nullptr;
}

const char *DMArray::GetNodeValue(const char *node_id, const char *key) const
{
    DMNode *node = GetNode(node_id);
    return node ? node->GetValue(key) : nullptr;
}

DMNode *DMArray::AddNode(const char *node_id)
{
    // A null id never finds an existing node, so each call with a null id appends a fresh node
    // without id or pairs.
    if (DMNode *existing = GetNode(node_id))
        return existing;
    DMNode *node = new DMNode;
    if (node_id) {
        node->id = nStringDuplicate(node_id);
        node->AppendPair("id", node_id);
    }
    nodes.InsertLast(node);
    return node;
}

void DMArray::SetValue(const char *node_id, const char *key, const char *value)
{
    if (!node_id)
        return;
    // Setting the key "id" here renames the node, so later lookups by the old node_id no longer
    // find it.
    AddNode(node_id)->SetValue(key, value);
}

void DMArray::RemoveNode(int index)
{
    if (index < 0 || index >= nodes.Count())
        return;
    DMNode *node = nodes[index];
    // Indices of all later nodes shift down by one.
    nodes.Remove(index);
    delete node;
}

bool DMArray::RemoveNode(const char *node_id)
{
    int i = GetNodeIndexById(node_id);
    if (i < 0)
        return false;
    RemoveNode(i);
    return true;
}

// --- DMDatabase

DMDatabase::DMDatabase()
{
    arrays.SetShrink(true);
}

DMDatabase::~DMDatabase()
{
    // Free also deletes the arrays retired by TakeLoad.
    Free();
}

DMArray *DMDatabase::GetArray(const char *array_id) const
{
    for (int i = 0; i < arrays.Count(); i++) {
        const char *id = arrays[i]->id;
        // A null id matches only an array whose id is null.
        if (array_id ? nStringsMatch(id, array_id) : id == nullptr)
            return arrays[i];
    }
    return nullptr;
}

DMArray *DMDatabase::GetArray(int index) const
{
    return index >= 0 && index < arrays.Count() ? arrays[index] : nullptr;
}

int DMDatabase::GetArraySize(const char *array_id) const
{
    DMArray *array = GetArray(array_id);
    return array ? array->GetSize() : 0;
}

const char *DMDatabase::GetValue(const char *array_id, const char *node_id, const char *key) const
{
    if (!node_id)
        return nullptr;
    DMArray *array = GetArray(array_id);
    return array ? array->GetNodeValue(node_id, key) : nullptr;
}

const char *DMDatabase::GetValue(const char *array_id, int node_index, const char *key) const
{
    DMArray *array = GetArray(array_id);
    return array ? array->GetNodeValue(node_index, key) : nullptr;
}

DMArray *DMDatabase::AddArray(const char *array_id)
{
    DMArray *array = new DMArray;
    // A second array with an id already in use is appended anyway. GetArray then returns only the
    // first of them.
    array->id = nStringDuplicate(array_id);
    arrays.InsertLast(array);
    return array;
}

bool DMDatabase::RemoveArray(const char *array_id)
{
    if (!array_id)
        return false;
    for (int i = 0; i < arrays.Count(); i++) {
        if (nStringsMatch(arrays[i]->id, array_id)) {
            DMArray *array = arrays[i];
            arrays.Remove(i);
            delete array;
            return true;
        }
    }
    return false;
}

void DMDatabase::SetValue(const char *array_id, const char *node_id, const char *key, const char *value)
{
    // A null array id is looked up as "", the id AddArray gives it. Two SetValue calls with a null
    // array id therefore fill one array rather than creating two.
    DMArray *array = GetArray(array_id ? array_id : "");
    if (!array)
        array = AddArray(array_id);
    array->SetValue(node_id, key, value);
}

void DMDatabase::Free()
{
    // Free can safely run twice, for example through the destructor after an explicit call,
    // because the lists are cleared and the name is nulled.
    for (int i = 0; i < arrays.Count(); i++)
        delete arrays[i];
    arrays.Clear();
    for (DMArray *array : retired)
        delete array;
    retired.clear();
    nStringFree(name);
    name = nullptr;
}

void DMDatabase::TakeLoad(DMDatabase *other)
{
    // The name is left alone: this database keeps its own, so DataMan::Find still finds it under
    // that name.
    for (int i = 0; i < arrays.Count(); i++)
        retired.push_back(arrays[i]);
    arrays.Clear();
    for (int i = 0; i < other->arrays.Count(); i++)
        arrays.InsertLast(other->arrays[i]);
    other->arrays.Clear();
    parse_error = other->parse_error;
    no_element = other->no_element;
    damage_logged = other->damage_logged;
    // After the swap, other holds this database's old damage text; the caller deletes other right
    // afterwards.
    damage.swap(other->damage);
}

// --- DataMan

namespace {

// A load that gives the game nothing whole: the file is missing, does not read whole or
// holds no array.
bool LoadFailed(const DMDatabase &db)
{
    // A file that reads whole but holds no array also counts as failed.
    return !db.Damage().empty() || db.HadParseError() || db.GetNumberOfArrays() == 0;
}

// The records as the file writer writes them: equal texts, equal records.
std::string RecordsText(const DMDatabase &db)
{
    size_t length = 0;
    // A null buffer (allocation failed) gives empty records.
    char *text = db.FormatXML(&length);
    std::string records = text ? std::string(text, length) : std::string();
    free(text);
    return records;
}

// What a failed file holds, as its size and CRC-32: read only for a file whose load
// failed, and only while its identity says it is unchanged. A file rewritten at its size
// within one tick of the file system's clock (or put back at a reused inode in that tick,
// or in a package, whose entries carry no times) keeps its identity; its bytes tell.
// "" when nothing is there or it does not read.
std::string ContentDigest(const char *name)
{
    // A null or empty name gives "" without opening anything. An empty file that does open gives
    // "0:00000000", because the CRC-32 of no bytes is 0.
    ov_file_t *f = name && name[0] ? ov->OV_OpenFile(name, "rb") : nullptr;
    if (!f)
        return "";
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned long long size = 0;
    unsigned char block[65536];
    for (;;) {
        // The loop stops at the first read that returns no bytes.
        const unsigned got = ov->OV_ReadFile(block, sizeof block, f);
        if (got == 0)
            break;
        crc = crc32(crc, block, got);
        size += got;
    }
    ov->OV_CloseFile(f);
    char text[48];
    snprintf(text, sizeof text, "%llu:%08lx", size, (unsigned long)crc);
    return text;
}

}  // namespace

DataMan::DataMan()
{
    databases_.SetShrink(true);
}

DataMan::~DataMan()
{
    ReleaseAllDatabases();
}

void DataMan::ReleaseAllDatabases()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < databases_.Count(); i++)
        delete databases_[i];
    databases_.Clear();
    // Failure records are dropped along with the databases, so none is left pointing at freed
    // memory.
    failed_loads_.clear();
}

// Caller holds the mutex.
DMDatabase *DataMan::Find(const char *name)
{
    for (int i = 0; i < databases_.Count(); i++)
        if (nStringsMatch(databases_[i]->name, name))
            return databases_[i];
    return nullptr;
}

DMDatabase *DataMan::LoadNew(const char *name, const std::string &identity)
{
    DMDatabase *db = new DMDatabase;
    db->Load(name);
    // The checks run before the failure verdict and the records snapshot. A check's own edits
    // therefore count as part of the load, not as changes made by the game.
    for (const auto &rule : load_checks_)
        if (nStringsMatch(rule.first.c_str(), name))
            rule.second(db);
    if (LoadFailed(*db))
        failed_loads_.push_back({db, identity, ContentDigest(name), RecordsText(*db)});
    return db;
}

void DataMan::JudgeAgainIfChanged(DMDatabase *db)
{
    for (size_t i = 0; i < failed_loads_.size(); i++) {
        if (failed_loads_[i].db != db)
            continue;
        // The identity is taken before the load, so a change while it reads is seen too.
        const std::string now = FileIdentity(db->name);
        // While the identity stays the same, every GetDatabase call on a still-failed file rereads
        // the whole file to hash it.
        if (now == failed_loads_[i].identity && ContentDigest(db->name) == failed_loads_[i].content)
            return;
        const bool untouched = RecordsText(*db) == failed_loads_[i].records;
        // The entry is dropped whether or not the file is reloaded, so records the game has
        // changed are never judged again.
        failed_loads_.erase(failed_loads_.begin() + (long)i);
        if (!untouched)
            return;  // the game has made these records its own since
        // The identity read above, taken before this reload, is what gets stored. If the file
        // changes while it is being read, the next call sees a difference.
        DMDatabase *fresh = LoadNew(db->name, now);
        db->TakeLoad(fresh);
        // If the reload failed too, LoadNew recorded the failure against fresh. That record is
        // moved to db, because fresh is about to be deleted.
        if (!failed_loads_.empty() && failed_loads_.back().db == fresh)
            failed_loads_.back().db = db;
        // TakeLoad left fresh with no arrays, so this frees only its name and empty lists.
        delete fresh;
        return;
    }
}

DMDatabase *DataMan::GetDatabase(const char *name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (DMDatabase *db = Find(name)) {
        // A database that is already registered is judged again under the mutex before it is
        // returned.
        JudgeAgainIfChanged(db);
        return db;
    }
    DMDatabase *db = LoadNew(name, FileIdentity(name));
    databases_.InsertLast(db);
    return db;
}

void DataMan::SetLoadCheck(const char *name, void (*check)(DMDatabase *db))
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < load_checks_.size(); i++) {
        // A null name is compared as "". With a null name the matching rule is removed and nothing
        // new is added.
        if (load_checks_[i].first == (name ? name : "")) {
            load_checks_.erase(load_checks_.begin() + (long)i);
            break;
        }
    }
    if (name && check)
        load_checks_.emplace_back(name, check);
}

DMDatabase *DataMan::CreateDatabase(const char *name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A database that already exists is returned even if it was loaded from a file. A new empty
    // database gets no failure record, so it is never judged again.
    if (DMDatabase *db = Find(name))
        return db;
    DMDatabase *db = new DMDatabase;
    db->name = nStringDuplicate(name);
    databases_.InsertLast(db);
    return db;
}

// Caller holds the mutex.
void DataMan::Remove(DMDatabase *db)
{
    // The failure record goes first, so none is left pointing at the database freed below.
    for (size_t i = 0; i < failed_loads_.size(); i++) {
        if (failed_loads_[i].db == db) {
            failed_loads_.erase(failed_loads_.begin() + (long)i);
            break;
        }
    }
    for (int i = 0; i < databases_.Count(); i++) {
        if (databases_[i] == db) {
            databases_.Remove(i);
            delete db;
            return;
        }
    }
}

void DataMan::ReleaseDatabase(DMDatabase *db)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Remove(db);
}

void DataMan::ReleaseDatabase(const char *name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (DMDatabase *db = Find(name))
        Remove(db);
}

DMArray *DataMan::GetArray(const char *file, const char *array_id)
{
    // GetDatabase never returns null, so the chained call always has a database. That database is
    // used after the registry's mutex has been released.
    return GetDatabase(file)->GetArray(array_id);
}

int DataMan::GetArraySize(const char *file, const char *array_id)
{
    return GetDatabase(file)->GetArraySize(array_id);
}

const char *DataMan::GetValue(const char *file, const char *array_id, const char *node_id, const char *key)
{
    return GetDatabase(file)->GetValue(array_id, node_id, key);
}

const char *DataMan::GetValue(const char *file, const char *array_id, int node_index, const char *key)
{
    return GetDatabase(file)->GetValue(array_id, node_index, key);
}

int DataMan::GetNumberOfDatabases()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is taken under the lock but can be out of date as soon as the lock is released.
    return databases_.Count();
}

DataMan &dman()
{
    // A function-local static is built on the first call, and C++ makes that first build
    // thread-safe. Its destructor at exit releases every database.
    static DataMan registry;
    return registry;
}
