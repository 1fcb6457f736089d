// The in-memory side of the data-manifest databases: values, nodes, arrays and the
// database's array list with their lookups and edits. Reading and writing files is
// in database-xml.cpp, the registry in dataman.cpp.
#include "core/data/dataman.h"

#include "nstring.h"
#include "ntextnumber.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// ---- OV_DMValue

OV_DMValue::OV_DMValue() : key(nullptr), value(nullptr) {}

// The destructor frees both key and value, so a copy takes duplicates of the other pair's strings
// rather than sharing its pointers, which would free them twice.
OV_DMValue::OV_DMValue(const OV_DMValue &other)
    : key(nStringDuplicate(other.key)), value(nStringDuplicate(other.value))
{
}

// A pair owns its key and value. Code that moves those pointers into another pair sets them to
// null first, as OV_DMNode::SetValue and RemoveValue do, so this destructor does not free them a
// second time.
OV_DMValue::~OV_DMValue()
{
    nStringFree(key);
    nStringFree(value);
}

// The value's number by the rule of numbers in text: the caller, which knows the file,
// says a bad one.
int OV_DMValue::GetValueInt() const
{
    return nTextLeadingInt(value);
}

float OV_DMValue::GetValueFloat() const
{
    return nTextLeadingFloat(value);
}

void OV_DMValue::SetValue(const char *text)
{
    if (!text)
        return;
    char *copy = nStringDuplicate(text);  // copied first: text may be our own value
    nStringFree(value);
    value = copy;
}

void OV_DMValue::SetValueInt(int number)
{
    // 32 bytes holds the longest "%d" of a 32-bit int, "-2147483648", which is 11 characters plus
    // the NUL.
    char buf[32];
    snprintf(buf, sizeof buf, "%d", number);
    SetValue(buf);
}

void OV_DMValue::SetValueFloat(float number)
{
    // "%g" keeps six significant digits, so 0.1234567f is stored as "0.123457" and reads back as a
    // slightly different float.
    char buf[64];
    snprintf(buf, sizeof buf, "%g", (double)number);
    SetValue(buf);
}

// ---- OV_DMNode

OV_DMNode::OV_DMNode() : id(nullptr), pairs(nullptr), count(0) {}

OV_DMNode::~OV_DMNode()
{
    nStringFree(id);
    // delete[] runs each pair's destructor, which frees every key and value still held.
    delete[] pairs;
}

const char *OV_DMNode::GetValue(const char *key) const
{
    if (!key)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (nStringsMatch(pairs[i].key, key))
            return pairs[i].value;
    return nullptr;
}

void OV_DMNode::SetValue(const char *key, const char *value)
{
    if (!key)
        return;
    // The "id" test uses strcmp, while pairs match through nStringsMatch. The id field is copied
    // before the old one is freed, so a value that is the node's own id text survives. It is set
    // ahead of the pair search, so the new-pair path and the existing-pair path both leave id
    // mirroring the pair.
    if (strcmp(key, "id") == 0) {
        char *copy = nStringDuplicate(value);
        nStringFree(id);
        id = copy;
    }
    // An existing key keeps its position and only its value changes. OV_DMValue::SetValue ignores
    // a null text, so a null value leaves that pair as it was.
    for (int i = 0; i < count; i++) {
        if (nStringsMatch(pairs[i].key, key)) {
            pairs[i].SetValue(value);
            return;
        }
    }
    // A new pair: the block is reallocated to exactly count + 1 entries.
    OV_DMValue *grown = new OV_DMValue[count + 1];
    // Pointers move rather than being copied, and the old entries are nulled. Because of that, the
    // delete[] below frees none of the strings the new block now owns. For example, with count 2,
    // entries 0 and 1 move into a block of 3 and the new key lands at 2.
    for (int i = 0; i < count; i++) {
        grown[i].key = pairs[i].key;
        grown[i].value = pairs[i].value;
        pairs[i].key = pairs[i].value = nullptr;
    }
    grown[count].key = nStringDuplicate(key);
    grown[count].value = nStringDuplicate(value);
    delete[] pairs;
    pairs = grown;
    count++;
}

bool OV_DMNode::RemoveValue(const char *key)
{
    if (!key)
        return false;
    for (int i = 0; i < count; i++) {
        if (!nStringsMatch(pairs[i].key, key))
            continue;
        // Removing the last pair leaves pairs null and count 0, the same state as a new node.
        // Otherwise k fills count - 1 slots: with count 3 and i == 1, old entries 0 and 2 become
        // shrunk[0] and shrunk[1].
        OV_DMValue *shrunk = count > 1 ? new OV_DMValue[count - 1] : nullptr;
        for (int j = 0, k = 0; j < count; j++) {
            if (j == i)
                continue;
            shrunk[k].key = pairs[j].key;
            shrunk[k].value = pairs[j].value;
            pairs[j].key = pairs[j].value = nullptr;
            k++;
        }
        delete[] pairs;
        pairs = shrunk;
        count--;
        // The node's id mirrors its "id" pair, so it goes with it.
        if (strcmp(key, "id") == 0) {
            nStringFree(id);
            id = nullptr;
        }
        return true;
    }
    return false;
}

// ---- OV_DMArray

OV_DMArray::OV_DMArray() : id(nullptr)
{
    nodes.SetShrink(true);
}

OV_DMArray::~OV_DMArray()
{
    nStringFree(id);
    // The array owns its nodes: each one is deleted here, and RemoveNode deletes the one it takes
    // out.
    for (int i = 0; i < nodes.Count(); i++)
        delete nodes[i];
}

OV_DMNode *OV_DMArray::GetNode(int index) const
{
    // An out-of-range index yields null instead of reading past the list.
    if (index < 0 || index >= nodes.Count())
        return nullptr;
    return nodes[index];
}

OV_DMNode *OV_DMArray::GetNode(const char *node_id) const
{
    if (!node_id)
        return nullptr;
    // Nodes with a null id are skipped, and the comparison is exact. Only the first node with a
    // given id can ever be found, so any later duplicate stays hidden.
    for (int i = 0; i < nodes.Count(); i++)
        if (nodes[i]->id && strcmp(nodes[i]->id, node_id) == 0)
            return nodes[i];
    return nullptr;
}

int OV_DMArray::GetSize() const
{
    return nodes.Count();
}

OV_DMNode *OV_DMArray::AddNode(const char *node_id)
{
    // Find-or-create: an existing node is returned unchanged. A null id always appends a new node
    // without an "id" pair, because GetNode(nullptr) finds nothing.
    OV_DMNode *node = GetNode(node_id);
    if (node)
        return node;
    node = new OV_DMNode();
    // Going through SetValue creates the "id" pair and the id field together, so they agree from
    // the start.
    if (node_id)
        node->SetValue("id", node_id);
    nodes.InsertLast(node);
    return node;
}

const char *OV_DMArray::GetNodeValue(int index, const char *key) const
{
    OV_DMNode *node = GetNode(index);
    return node ? node->GetValue(key) : nullptr;
}

const char *OV_DMArray::GetNodeValue(const char *node_id, const char *key) const
{
    OV_DMNode *node = GetNode(node_id);
    return node ? node->GetValue(key) : nullptr;
}

void OV_DMArray::SetValue(const char *node_id, const char *key, const char *value)
{
    if (!node_id)
        return;
    // With a non-null id, AddNode either finds a node or creates one, so its result is used
    // without a null check.
    AddNode(node_id)->SetValue(key, value);
}

bool OV_DMArray::RemoveNode(const char *node_id)
{
    if (!node_id)
        return false;
    for (int i = 0; i < nodes.Count(); i++) {
        if (nodes[i]->id && strcmp(nodes[i]->id, node_id) == 0) {
            OV_DMNode *node = nodes[i];
            // The node leaves the list before it is deleted, so the list never holds a freed
            // pointer.
            nodes.Remove(i);
            delete node;
            return true;
        }
    }
    return false;
}

// ---- OV_DMDatabase

OV_DMDatabase::OV_DMDatabase() : name(nullptr)
{
    arrays.SetShrink(true);
}

OV_DMDatabase::~OV_DMDatabase()
{
    Free();
}

void OV_DMDatabase::Free()
{
    // Free deletes each array, empties the list and resets name to null. After ReleaseDatabase has
    // called Free, the destructor's own Free then finds no arrays and no name left to free.
    for (int i = 0; i < arrays.Count(); i++)
        delete arrays[i];
    arrays.Clear();
    nStringFree(name);
    name = nullptr;
}

OV_DMArray *OV_DMDatabase::GetArray(int index) const
{
    if (index < 0 || index >= arrays.Count())
        return nullptr;
    return arrays[index];
}

int OV_DMDatabase::GetNumberOfArrays() const
{
    return arrays.Count();
}

OV_DMArray *OV_DMDatabase::GetArray(const char *array_id) const
{
    for (int i = 0; i < arrays.Count(); i++) {
        const char *id = arrays[i]->id;
        // A non-null id matches an array with exactly that id. A null id matches only an array
        // whose id is null.
        if (array_id ? (id && strcmp(id, array_id) == 0) : id == nullptr)
            return arrays[i];
    }
    return nullptr;
}

int OV_DMDatabase::GetArraySize(const char *array_id) const
{
    OV_DMArray *array = GetArray(array_id);
    // A missing array and an empty one both give 0.
    return array ? array->GetSize() : 0;
}

const char *OV_DMDatabase::GetValue(const char *array_id, int index, const char *key) const
{
    OV_DMArray *array = GetArray(array_id);
    return array ? array->GetNodeValue(index, key) : nullptr;
}

const char *OV_DMDatabase::GetValue(const char *array_id, const char *node_id, const char *key) const
{
    OV_DMArray *array = GetArray(array_id);
    return array ? array->GetNodeValue(node_id, key) : nullptr;
}

OV_DMArray *OV_DMDatabase::AddArray(const char *array_id)
{
    // Nothing checks for duplicates: a second AddArray("x") appends another array, but
    // GetArray("x") keeps returning the first.
    OV_DMArray *array = new OV_DMArray();
    array->id = nStringDuplicate(array_id);
    arrays.InsertLast(array);
    return array;
}

bool OV_DMDatabase::RemoveArray(const char *array_id)
{
    for (int i = 0; i < arrays.Count(); i++) {
        const char *id = arrays[i]->id;
        if (array_id ? (id && strcmp(id, array_id) == 0) : id == nullptr) {
            OV_DMArray *array = arrays[i];
            // The array is taken out of the list before it is deleted.
            arrays.Remove(i);
            delete array;
            return true;
        }
    }
    return false;
}

void OV_DMDatabase::SetValue(const char *array_id, const char *node_id, const char *key, const char *value)
{
    // A null array id creates its array as "", so it is found again under "".
    const char *wanted = array_id ? array_id : "";
    // Find-or-create of the array under the adjusted id, then find-or-create of the node inside
    // it.
    OV_DMArray *array = GetArray(wanted);
    if (!array)
        array = AddArray(wanted);
    array->SetValue(node_id, key, value);
}
