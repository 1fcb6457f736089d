// The data registry and its records: every content file and every player profile is a
// database (`DMDatabase`), a named list of arrays; an array (`DMArray`) is an
// identified list of nodes; a node (`DMNode`) an ordered list of key/value string
// pairs (`DMValue`). `DataMan` loads each file once, on first request, and hands the
// same database to every later caller. A file whose load failed (missing, unreadable,
// damaged, holding no array) is judged again when it changes (see GetDatabase).
//
// All values are strings; every string is an owned heap copy (a null given where a copy
// is made becomes ""). Names, ids and keys compare exactly; lookups are linear and the
// first match wins. Strings handed out by the getters point into the records and stay
// valid until the record changes or is freed.
//
// Threads: the registry (lookup, load, registration, release) is guarded by one mutex,
// so the loading thread and the main thread may ask for databases together; a database
// is registered only once loaded. The records themselves are not locked: two threads
// must not change the same database at the same time.
#ifndef APP_SERVICES_DATAMAN_H
#define APP_SERVICES_DATAMAN_H

#include "narray.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One owned key/value pair.
class DMValue {
public:
    DMValue() = default;
    DMValue(const DMValue &other);
    DMValue &operator=(const DMValue &other);
    ~DMValue();

    const char *GetValue() const { return value; }
    // The leading decimal whole number, saturated at the int32 limits; 0 for null
    // (ntextnumber.h: the rule of numbers in text).
    int GetValueInt() const;
    // The leading decimal number as a float; 0 for null, "inf", "nan", hexadecimal and
    // a number beyond the float range (ntextnumber.h).
    float GetValueFloat() const;
    // Replaces the value by a copy; null is ignored.
    void SetValue(const char *text);
    void SetValueInt(int number);      // "%d"
    void SetValueFloat(float number);  // "%g"

    char *key = nullptr;
    char *value = nullptr;
};

// One record: an id (the value of its "id" key, null for CSV nodes) and its pairs.
class DMNode {
public:
    DMNode() = default;
    DMNode(const DMNode &) = delete;
    DMNode &operator=(const DMNode &) = delete;
    ~DMNode();

    // The value of the first pair with that key; null when absent or the key is null.
    const char *GetValue(const char *key) const;
    // Sets or appends a pair; "id" also renames the node. A null key is ignored; a null
    // value keeps an existing value and gives "" to a new pair.
    void SetValue(const char *key, const char *value);
    // Appends a pair without looking for an existing key (loaders).
    void AppendPair(const char *key, const char *value);
    // Removes the first pair with that key; the node's id stays.
    void RemoveValue(const char *key);

    char *id = nullptr;
    DMValue *pairs = nullptr;  // exactly `count` live pairs
    int count = 0;
};

class DMArray {
public:
    DMArray();
    DMArray(const DMArray &) = delete;
    DMArray &operator=(const DMArray &) = delete;
    ~DMArray();

    int GetSize() const { return nodes.Count(); }
    // Null outside 0..GetSize()-1.
    DMNode *GetNode(int index) const;
    // The first node with that id; null for a null id (nodes without id never match).
    DMNode *GetNode(const char *id) const;
    int GetNodeIndexById(const char *id) const;
    const char *GetNodeValue(int index, const char *key) const;
    const char *GetNodeValue(const char *id, const char *key) const;
    // The existing node with that id, or a new one appended (with its ("id", id) pair,
    // or without id and pairs for a null id).
    DMNode *AddNode(const char *id);
    // Ignored for a null node id; otherwise sets the key on the node (created when absent).
    void SetValue(const char *node_id, const char *key, const char *value);
    void RemoveNode(int index);
    bool RemoveNode(const char *id);

    char *id = nullptr;
    nArray<DMNode *> nodes;
};

class DMDatabase {
public:
    DMDatabase();
    DMDatabase(const DMDatabase &) = delete;
    DMDatabase &operator=(const DMDatabase &) = delete;
    ~DMDatabase();

    // The first array with that id; a null id finds the first array without id.
    DMArray *GetArray(const char *id) const;
    DMArray *GetArray(int index) const;
    int GetNumberOfArrays() const { return arrays.Count(); }
    int GetArraySize(const char *id) const;
    const char *GetValue(const char *array_id, const char *node_id, const char *key) const;
    const char *GetValue(const char *array_id, int node_index, const char *key) const;
    // Appends a new empty array (id "" for null), never checking for an existing one.
    DMArray *AddArray(const char *id);
    bool RemoveArray(const char *id);
    // Finds or appends the array, then DMArray::SetValue.
    void SetValue(const char *array_id, const char *node_id, const char *key, const char *value);
    // Frees every array and the name (which becomes null).
    void Free();

    // Files (see dbfiles.cpp). Load chooses the reader by the ending (.xml/.dat XML,
    // .csv CSV); false when the file does not open or the ending is unknown. Save writes
    // XML only (".xml"), atomically, held first to what the reader reads back whole
    // (HoldToReader); false with the file on disk unchanged on failure.
    bool Load(const char *file);
    bool LoadXML(const char *file);
    bool LoadCSV(const char *file);
    bool Save(const char *file);
    bool SaveXML(const char *file);
    // Holds every value, key and node to what XMLReader reads back whole (SaveXML does
    // this first): a text cut, a pair dropped, each said once with the file and key.
    void HoldToReader(const char *file);
    // The XML text SaveXML writes.
    char *FormatXML(size_t *length) const;
    // True when the last load found the file but it was malformed or cut short.
    bool HadParseError() const { return parse_error; }
    // Why the last load did not read the file whole, in words ("it is cut short: ..."):
    // empty when it read whole or nothing was there.
    const std::string &Damage() const { return damage; }
    // True when the last load logged its damage as an error (not in developer runs,
    // which show it in a popup), so that whoever ends the run for it does not count it again.
    bool DamageLogged() const { return damage_logged; }
    // True when the last load opened an XML file that holds no element at all (empty,
    // blanks only, or only its declaration).
    bool HeldNoElement() const { return no_element; }

    // Takes the records and the verdict of the other's load, which is left empty; the
    // arrays held until now stay allocated (retired) until this database is freed, so a
    // caller still holding one of them, or a string of it, reads what it read before.
    void TakeLoad(DMDatabase *other);

    char *name = nullptr;
    nArray<DMArray *> arrays;
    std::vector<DMArray *> retired;
    bool parse_error = false;
    bool no_element = false;
    std::string damage;
    bool damage_logged = false;
};

// The registry (global `dman()`).
class DataMan {
public:
    DataMan();
    ~DataMan();  // frees every registered database

    // The registered database of that name, or a new one loaded from the file and
    // registered even when the load failed. Never null. A failed load is not the last
    // word: when the file has changed since (FileIdentity: put back, replaced, cut again;
    // or, its identity the same, its bytes: a rewrite at the same size within one tick of
    // the clock) and the records are still as that load left them, the file is loaded
    // again into the same database, its new verdict with it. Records the game has changed
    // since are its own and are kept.
    DMDatabase *GetDatabase(const char *name);
    // The registered database of that name, or a new empty one (nothing read).
    DMDatabase *CreateDatabase(const char *name);
    // Unregisters and frees; nothing when not registered.
    void ReleaseDatabase(DMDatabase *db);
    void ReleaseDatabase(const char *name);
    DMArray *GetArray(const char *file, const char *array_id);
    int GetArraySize(const char *file, const char *array_id);
    const char *GetValue(const char *file, const char *array_id, const char *node_id, const char *key);
    const char *GetValue(const char *file, const char *array_id, int node_index, const char *key);
    // Number of registered databases.
    int GetNumberOfDatabases();
    // Unregisters and frees every database (end of a run, or a fresh start in tests).
    void ReleaseAllDatabases();
    // A rule the game holds a file's data to: check runs on the database each time the
    // file is loaded into the registry, before anyone reads it (it must not call the
    // registry). A second rule for the same name replaces the first; null removes it.
    void SetLoadCheck(const char *name, void (*check)(DMDatabase *db));

private:
    // A registered database whose load failed: the file's identity before that load, what
    // the file held after it (its size and CRC-32, for a change that leaves the identity as
    // it was: rewritten at its size within one tick of the file system's clock) and the
    // records the load left, as written (what tells that the game has not changed them).
    struct FailedLoad {
        DMDatabase *db;
        std::string identity;
        std::string content;
        std::string records;
    };
    DMDatabase *Find(const char *name);
    void Remove(DMDatabase *db);
    // Loads the file into a new database and runs its rules (caller holds the mutex).
    DMDatabase *LoadNew(const char *name, const std::string &identity);
    // Loads the file again when it changed since its load failed (caller holds the mutex).
    void JudgeAgainIfChanged(DMDatabase *db);
    std::vector<FailedLoad> failed_loads_;

    std::mutex mutex_;
    nArray<DMDatabase *> databases_;
    std::vector<std::pair<std::string, void (*)(DMDatabase *)>> load_checks_;
};

// The registry, built on first use and freed at exit.
DataMan &dman();

#endif
