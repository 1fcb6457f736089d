// The database registry `ov_dman` and the data manifest. Every call takes the
// registry's lock, so worker threads that load resources may ask for databases and
// manifest nodes while the main thread does; a database is loaded once, under the
// lock, by whichever thread asks first.
#include "core/data/dataman.h"

#include "core/file-numbers.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <stdio.h>
#include <string.h>

// The one registry shared by every thread. Its destructor calls ReleaseAll when the program ends.
OV_DataMan ov_dman;

OV_DMNode *OVI_GetDataManifestNode(const char *id)
{
    return ov_dman.FindManifestNode(id);
}

const char *OVI_GetDataManifestFile(const OV_DMNode *node)
{
    const char *file = ov_dman.FindManifestFileOf(node);
    // When the node belongs to no manifest array, a fixed wording stands in so that messages
    // always name a source.
    return file ? file : "data manifest";
}

int OVI_ReadManifestInt(const OV_DMNode *node, const char *key, int fallback, int low, int high)
{
    // A null node or a key the node lacks gives the fallback without any message.
    const char *text = node ? node->GetValue(key) : nullptr;
    if (!text)
        return fallback;
    int value;
    // NTEXT_WHOLE_TEXT asks for the entire text to be one number within [low, high]. On any other
    // status the message shows the text and the number held in value, and that same number is
    // still returned.
    nTextNumberStatus status = nTextReadInt(text, &value, low, high, NTEXT_WHOLE_TEXT);
    if (status != NTEXT_NUMBER) {
        char where[300], held[32];
        // snprintf cuts an overlong key or node id at the buffer size rather than overflowing it.
        snprintf(where, sizeof where, "%s in node '%s'", key, node->id ? node->id : "");
        snprintf(held, sizeof held, "%d", value);
        OVI_SayBadFileNumber(OVI_GetDataManifestFile(node), where, text, status, held);
    }
    return value;
}

OV_DataMan::OV_DataMan()
{
    databases_.SetShrink(true);
}

OV_DataMan::~OV_DataMan()
{
    ReleaseAll();
}

OV_DMDatabase *OV_DataMan::GetDatabase(const char *file)
{
    // The mutex is recursive, so GetArraySize and GetValue can call GetDatabase while already
    // holding the lock.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    OV_DMDatabase *db = FindLocked(file, nullptr);
    if (db)
        return db;
    db = new OV_DMDatabase();
    // The load runs under the lock, so a second thread asking for the same file waits and then
    // finds it registered. A file that fails to load is still registered, empty, and so is not
    // read again on the next request.
    db->Load(file);
    if (!db->name)
        db->name = nStringDuplicate(file);
    databases_.InsertLast(db);
    return db;
}

OV_DMDatabase *OV_DataMan::CreateDatabase(const char *file)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    OV_DMDatabase *db = FindLocked(file, nullptr);
    if (db)
        return db;
    db = new OV_DMDatabase();
    // Unlike GetDatabase, nothing is read: the new database starts with no arrays.
    db->name = nStringDuplicate(file);
    databases_.InsertLast(db);
    return db;
}

void OV_DataMan::ReleaseDatabase(const char *file)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    int index = -1;
    OV_DMDatabase *db = FindLocked(file, &index);
    if (!db)
        return;
    // Its arrays leave the manifest first, so manifest_ never points into a deleted database.
    DropManifestArraysOf(db);
    databases_.Remove(index);
    db->Free();
    delete db;
}

void OV_DataMan::ReleaseAll()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The manifest only points into the databases' arrays, so it is emptied before they are
    // deleted.
    manifest_.Clear();
    for (int i = 0; i < databases_.Count(); i++) {
        databases_[i]->Free();
        delete databases_[i];
    }
    databases_.Clear();
}

int OV_DataMan::GetNumberOfDatabases()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return databases_.Count();
}

int OV_DataMan::GetArraySize(const char *file, const char *array_id)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // GetDatabase never returns null, so the call chains directly. An unknown file is loaded on
    // demand here.
    return GetDatabase(file)->GetArraySize(array_id);
}

const char *OV_DataMan::GetValue(const char *file, const char *array_id, const char *node_id, const char *key)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return GetDatabase(file)->GetValue(array_id, node_id, key);
}

const char *OV_DataMan::GetValue(const char *file, const char *array_id, int index, const char *key)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return GetDatabase(file)->GetValue(array_id, index, key);
}

const char *OV_DataMan::QueryValue(const char *command)
{
    OV_Popupf(OV_WARNING, "OV_DataMan::QueryValue (const char *command) is unimplemented.\n");
    return nullptr;
}

int OV_DataMan::QueryArraySize(const char *command)
{
    OV_Popupf(OV_WARNING, "OV_DataMan::QueryArraySize (const char *command) is unimplemented.\n");
    return 0;
}

bool OV_DataMan::AddManifestDatabase(OV_DMDatabase *db)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Only array 0 of the database joins the manifest. InsertFirst puts it ahead of earlier ones:
    // if a base database is added and then an override, the override's nodes are found first.
    if (!db || db->GetNumberOfArrays() < 1)
        return false;
    manifest_.InsertFirst(db->GetArray(0));
    return true;
}

OV_DMNode *OV_DataMan::FindManifestNode(const char *id)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (int i = 0; i < manifest_.Count(); i++) {
        // Arrays are searched in manifest order, and the first array holding the id wins.
        OV_DMNode *node = manifest_[i]->GetNode(id);
        if (node)
            return node;
    }
    return nullptr;
}

int OV_DataMan::GetNumberOfManifestArrays()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return manifest_.Count();
}

OV_DMArray *OV_DataMan::GetManifestArray(int index)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // An out-of-range index gives null.
    return index >= 0 && index < manifest_.Count() ? manifest_[index] : nullptr;
}

const char *OV_DataMan::FindManifestFileOf(const OV_DMNode *node)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // This search has two steps. First it finds the manifest array holding this exact node
    // pointer, then the registered database that owns that array. The scan covers every node and
    // every array, which is why OVI_ReadManifestInt calls it only when a value is bad.
    for (int i = 0; node && i < manifest_.Count(); i++) {
        OV_DMArray *array = manifest_[i];
        bool holds = false;
        for (int n = 0; n < array->GetSize() && !holds; n++)
            holds = array->GetNode(n) == node;
        if (!holds)
            continue;
        for (int d = 0; d < databases_.Count(); d++)
            for (int a = 0; a < databases_[d]->GetNumberOfArrays(); a++)
                if (databases_[d]->GetArray(a) == array)
                    return databases_[d]->name;
    }
    return nullptr;
}

// The registered database with this name (ignoring ASCII case); the caller holds the lock.
OV_DMDatabase *OV_DataMan::FindLocked(const char *file, int *index)
{
    if (!file)
        return nullptr;
    for (int i = 0; i < databases_.Count(); i++) {
        if (nStringsMatchIncaseSensitive(databases_[i]->name, file)) {
            // index is written only on a match.
            if (index)
                *index = i;
            return databases_[i];
        }
    }
    return nullptr;
}

// Takes the arrays of a database that is going away out of the manifest.
void OV_DataMan::DropManifestArraysOf(OV_DMDatabase *db)
{
    // The loop runs backwards, so Remove(i) shifts only entries already visited. The break stops
    // after one removal, since manifest_[i] is then gone.
    for (int i = manifest_.Count() - 1; i >= 0; i--) {
        for (int a = 0; a < db->GetNumberOfArrays(); a++) {
            if (manifest_[i] == db->GetArray(a)) {
                manifest_.Remove(i);
                break;
            }
        }
    }
}
