// The Lua scripting manager (see luaman.h).
#include "app/services/luaman.h"

#include "app/services/dev-edit-fallback.h"
#include "app/services/filehelpers.h"
#include "app/services/luaman-builtins.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "narray.h"
#include "nstring.h"
#include "orvex.h"
#include "ovrecords.h"

#include <atomic>
#include <errno.h>
#include <limits.h>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <unordered_map>
#include <unordered_set>

LuaManager lua_man;

namespace {

struct FunctionEntry {
    char *name;
    lua_CFunction fn;
};

// What the manager keeps. Built on first use; the registry's names are freed at exit.
struct LuaRegistry {
    std::mutex lock;
    nArray<FunctionEntry> functions;
    nArray<lua_State *> open_states;
    std::unordered_map<lua_State *, void *> user_data;
    lua_State *main_state = nullptr;
    // The script faults said in this start ("<file>\n<how>\n<why>"): one file failing one
    // way is one error, however many states run it (one script shared by two screens).
    std::unordered_set<std::string> faults_said;

    LuaRegistry() {
        functions.SetShrink(true);
        open_states.SetShrink(true);
    }
    ~LuaRegistry() { ForgetFunctions(); }
    // Empties the function registry; the caller holds the lock (or is the destructor).
    void ForgetFunctions() {
        for (int i = 0; i < functions.Count(); i++)
            free(functions[i].name);
        functions.Clear();
    }
};

LuaRegistry &Registry()
{
    static LuaRegistry registry;
    return registry;
}

// Whether the registry holds the name, compared exactly (a null name is none); the caller
// holds the lock.
bool Registered(const LuaRegistry &r, const char *name)
{
    if (!name)
        return false;
    for (int i = 0; i < r.functions.Count(); i++) {
        if (strcmp(r.functions[i].name, name) == 0)
            return true;
    }
    return false;
}

// The base library's print: scripts print through "Print", which reaches the log.
int SilentPrint(lua_State *)
{
    return 0;
}

void OpenLibrary(lua_State *L, lua_CFunction open, const char *name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Pushes the global function `name` and remembers the stack top before it.
int BeginCall(lua_State *L, const char *name)
{
    int top = lua_gettop(L);
    if (name)
        lua_getfield(L, LUA_GLOBALSINDEX, name);
    else
        lua_pushnil(L);
    return top;
}

void SayNulInNumberAt(lua_State *L, int index, double read_as, const char *result_of);

// Where the script gave the value now being read, into `where`: the script function
// called and the script's place ("SetProperty at ui/x.lua:12"), or `result_of` for the
// result of a script function the program called.
void ScriptPlace(lua_State *L, const char *result_of, char *where, size_t size)
{
    if (result_of) {
        snprintf(where, size, "the result of '%s'", result_of);
        return;
    }
    lua_Debug called, caller;
    const char *function = nullptr;
    if (lua_getstack(L, 0, &called) && lua_getinfo(L, "n", &called))
        function = called.name;
    if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "Sl", &caller) && caller.currentline > 0)
        snprintf(where, size, "%s at %s:%d", function ? function : "a script function", caller.short_src,
                 caller.currentline);
    else
        snprintf(where, size, "%s", function ? function : "a script");
}

// The number of a value by the rule of numbers in text, saying nothing; `cut` is set for
// a text with a NUL inside (read as a number with other text after it).
double ReadLuaNumber(lua_State *L, int index, nTextNumberStatus *status, bool *cut)
{
    nTextNumberStatus read = NTEXT_NO_NUMBER;
    double v = 0.0;
    *cut = false;
    if (lua_type(L, index) == LUA_TNUMBER) {
        v = lua_tonumber(L, index);
        read = v == v ? NTEXT_NUMBER : NTEXT_NO_NUMBER;
        if (v != v)
            v = 0.0;
    } else if (lua_type(L, index) == LUA_TSTRING) {
        read = nTextReadDouble(LuaNumberText(L, index, cut), &v, NTEXT_WHOLE_TEXT);
        if (*cut && read == NTEXT_NUMBER)
            read = NTEXT_TEXT_AFTER;
        if (read == NTEXT_TEXT_AFTER)
            v = 0.0;  // a text that is not wholly a number is none to a script
    }
    if (status)
        *status = read;
    return v;
}

// The number of a value, `result_of` naming the script function whose result it is
// (null for an argument); a NUL inside a text is said here, as no caller says more of it.
double ReadAndSayLuaNumber(lua_State *L, int index, nTextNumberStatus *status, const char *result_of)
{
    bool cut = false;
    const double v = ReadLuaNumber(L, index, status, &cut);
    if (cut)
        SayNulInNumberAt(L, index, v, result_of);
    return v;
}

std::atomic<LuaManager::CallFailureHandler> call_failure_handler{nullptr};

// Calls what BeginCall pushed with `nargs` arguments, reports a failure, takes the
// result as a number (0 for none) and restores the stack top.
double FinishCall(lua_State *L, const char *name, int top, int nargs)
{
    if (lua_pcall(L, nargs, 1, 0) != 0 && ov) {
        // Copied: the handler may call again in the same state.
        char error[2048];
        snprintf(error, sizeof error, "%s", LuaErrorText(L));
        const LuaManager::CallFailureHandler handler = call_failure_handler.load();
        if (!handler || !handler(L, TextOrEmpty(name), error))
            LuaManager::SayCallFailure(name, error);
    }
    double result = ReadAndSayLuaNumber(L, -1, nullptr, name ? name : "(null)");
    lua_settop(L, top);
    return result;
}

// Says once (for each value and place) a number text with a NUL inside: the value as
// written (the NUL as "\\0"), where it was given and what it is read as.
void SayNulInNumberAt(lua_State *L, int index, double read_as, const char *result_of)
{
    if (!ov)
        return;
    char where[300];
    ScriptPlace(L, result_of, where, sizeof where);
    char read[40];
    snprintf(read, sizeof read, "%g", read_as);
    const std::string line = std::string("WARNING: ") + where + ": the number " + LuaValueGiven(L, index) +
                             " holds a NUL: it is not wholly a number; read as " + read + "\n";
    static std::mutex said_lock;
    static std::unordered_set<std::string> &said = *new std::unordered_set<std::string>();
    {
        std::lock_guard<std::mutex> hold(said_lock);
        if (said.size() >= 4096 || !said.insert(line).second)
            return;
    }
    ov->OV_PrintDebugf(1, "%s", line.c_str());
}

}  // namespace

const char *LuaErrorText(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}

const char *LuaNumberText(lua_State *L, int index, bool *nul_inside)
{
    size_t length = 0;
    const char *text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
    if (nul_inside)
        *nul_inside = text && strlen(text) != length;
    return text;
}

std::string LuaValueGiven(lua_State *L, int index)
{
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) {
        const double v = lua_tonumber(L, index);
        if (v != v)
            return "nan";  // the one number that is none, whatever its sign bit
        char text[40];
        snprintf(text, sizeof text, LUA_NUMBER_FMT, v);
        return text;
    }
    if (type != LUA_TSTRING)
        return lua_typename(L, type);
    size_t length = 0;
    const char *text = lua_tolstring(L, index, &length);
    std::string shown = "'";
    const size_t kMostShown = 1000;
    for (size_t i = 0; i < length && i < kMostShown; i++) {
        const unsigned char c = (unsigned char)text[i];
        char escaped[8];
        if (c == 0)
            shown += "\\0";
        else if (c < 32 || c == 127)
            shown += (snprintf(escaped, sizeof escaped, "\\x%02x", c), escaped);
        else
            shown += (char)c;
    }
    shown += "'";
    if (length > kMostShown)
        shown += "... (" + std::to_string(length) + " characters)";
    return shown;
}

double LuaNumber(lua_State *L, int index, nTextNumberStatus *status)
{
    return ReadAndSayLuaNumber(L, index, status, nullptr);
}

double LuaNumberSaidByCaller(lua_State *L, int index, nTextNumberStatus *status)
{
    bool cut = false;
    return ReadLuaNumber(L, index, status, &cut);
}

int LuaToInt(lua_State *L, int index)
{
    return SaturatedInt(LuaNumber(L, index));
}

float LuaToFloat(lua_State *L, int index)
{
    return (float)Clamp(LuaNumber(L, index), -1e9, 1e9);
}

bool LuaToFlag(lua_State *L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return LuaToFloat(L, index) != 0.0f;
    return lua_toboolean(L, index) != 0;
}

const char *TextOrEmpty(const char *text)
{
    return text ? text : "";
}

bool LuaManager::Initialize()
{
    lua_State *L = OpenLuaState(0);
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.main_state = L;
    r.faults_said.clear();
    return true;
}

void LuaManager::Shutdown()
{
    if (ov)
        ov->OV_PrintDebugf(3, "LuaManager::Shutdown.\n");
    LuaRegistry &r = Registry();
    lua_State *L;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        L = r.main_state;
        r.main_state = nullptr;
        // The registry belongs to one start: the services that registered have stopped,
        // and the next start in this process registers each of its functions anew, once.
        // States still open keep the functions they were given.
        r.ForgetFunctions();
        r.faults_said.clear();
    }
    if (L)
        CloseLuaState(L);
}

lua_State *LuaManager::GetMainState()
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.main_state;
}

lua_State *LuaManager::OpenStandaloneLuaState()
{
    lua_State *L = luaL_newstate();
    if (!L)
        return nullptr;
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    RegisterLuaFunc(L, "print", SilentPrint);
    LuaInstallBuiltins(L);
    return L;
}

lua_State *LuaManager::OpenLuaState(int)
{
    lua_State *L = OpenStandaloneLuaState();
    if (!L)
        return nullptr;

    // The registry goes in under the lock, so that a function added meanwhile either
    // is installed here or finds this state in the list.
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.user_data[L] = nullptr;
    for (int i = 0; i < r.functions.Count(); i++)
        RegisterLuaFunc(L, r.functions[i].name, r.functions[i].fn);
    r.open_states.InsertLast(L);
    return L;
}

void LuaManager::CloseLuaState(lua_State *L)
{
    if (!L)
        return;
    // Unlisted and without its owner first: nothing installs into a state being closed
    // (its finalisers run during the close), and a new state that the allocator places
    // at the same address at once keeps its own entries.
    {
        LuaRegistry &r = Registry();
        std::lock_guard<std::mutex> hold(r.lock);
        for (int i = 0; i < r.open_states.Count(); i++) {
            if (r.open_states[i] == L) {
                r.open_states.Remove(i);
                break;
            }
        }
        r.user_data.erase(L);
    }
    lua_close(L);
}

int LuaManager::GetNumberOfOpenStates()
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.open_states.Count();
}

void LuaManager::AddLuaFunction(const char *name, lua_CFunction fn)
{
    if (ov && prog.parms.developer_mode && !ov->OV_IsMainThread())
        ov->OV_PrintDebugf(1, "Adding lua-function '%s' from non-main thread! Should not do this unless you're doing this within ov->Synchronize block.\n", TextOrEmpty(name));
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (Registered(r, name)) {
        if (ov)
            ov->OV_Popupf(1, "LuaManager::AddLuaFunction: adding function with name %s multiple times!\n", name);
        return;
    }
    FunctionEntry e = {strdup(TextOrEmpty(name)), fn};
    r.functions.InsertLast(e);
    for (int i = 0; i < r.open_states.Count(); i++)
        RegisterLuaFunc(r.open_states[i], e.name, fn);
}

bool LuaManager::IsFunctionRegistered(const char *name)
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return Registered(r, name);
}

int LuaManager::GetNumberOfFunctions()
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.functions.Count();
}

void LuaManager::RegisterLuaFunc(lua_State *L, const char *name, lua_CFunction fn)
{
    if (!L || !name)
        return;
    lua_pushcclosure(L, fn, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void LuaManager::SetLuaStateUserData(lua_State *L, void *p)
{
    if (!L)
        return;
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.user_data[L] = p;
}

void *LuaManager::GetLuaStateUserData(lua_State *L)
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.user_data.find(L);
    return it == r.user_data.end() ? nullptr : it->second;
}

bool LuaManager::DoesLuaFunctionExist(lua_State *L, const char *name)
{
    if (!L || !name)
        return false;
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    bool found = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return found;
}

namespace {

// A script that cannot be read, compiled or run: one line at error level, in every mode
// (the count of errors the log closes with counts it once), with why. A developer edit is
// named as the edit ("user://dev-edits/ui/x.lua"), the file that failed. A script that
// does not compile or fails when run is said once a start for one file failing one way:
// every screen sharing it runs it in its own state, each refused and named in its own line.
enum class ScriptFault { Unreadable, Compile, Run };

std::string FaultKey(const char *file, ScriptFault fault, const char *why)
{
    return std::string(file) + "\n" + std::to_string((int)fault) + "\n" + why;
}

bool FirstTimeSaid(const char *file, ScriptFault fault, const char *why)
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.faults_said.insert(FaultKey(file, fault, why)).second;
}

bool SaidBefore(const char *file, ScriptFault fault, const char *why)
{
    LuaRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.faults_said.count(FaultKey(file, fault, why)) != 0;
}

void SayScriptFault(ScriptFault fault, const char *file, const char *why)
{
    file = TextOrEmpty(file);
    if (fault == ScriptFault::Unreadable)
        ov->OV_PrintDebugf(2, "ExecLuaFile: File '%s' cannot be read: %s.\n", file, why);
    else if (FirstTimeSaid(file, fault, why))
        ov->OV_PrintDebugf(2, "ExecLuaFile: error %s '%s': %s\n", fault == ScriptFault::Compile ? "compiling" : "running",
                           file, why);
}

// The whole file as a malloc'd, zero-terminated buffer, its length and the name it
// opened as (a developer edit or the shipped file); null, said, when it does not
// open or the buffer cannot be had.
char *ReadLuaFile(const char *fileName, size_t *got, char *opened, size_t opened_size)
{
    ov_file_t *f = fileName ? ov->OV_OpenFile(fileName, "rb") : nullptr;
    if (!f) {
        // A file that is there but refused (cut short against the program directory's
        // list of sizes, no permission) is told with its reason, not as missing; a
        // script that is not there is a fault like the others, counted once.
        const FileFailure why = fileName ? LastFileFailure(fileName) : FileFailure();
        // One the engine said itself (a program file refused for its size) is not said
        // again: one failure, one line and one error counted.
        if ((why.error == 0 && why.text.empty()) || why.error == ENOENT)
            SayScriptFault(ScriptFault::Unreadable, fileName, "it is not there");
        else if (!why.said)
            SayScriptFault(ScriptFault::Unreadable, fileName, why.Reason().c_str());
        return nullptr;
    }
    nStringFormat(opened, (int)opened_size, "%s", f->name ? f->name : fileName);
    size_t size = f->size > 0 ? (size_t)f->size : 0;
    char *buffer = (char *)malloc(size + 1);
    if (!buffer) {
        ov->OV_CloseFile(f);
        SayScriptFault(ScriptFault::Compile, fileName, "not enough memory");
        return nullptr;
    }
    *got = size ? ov->OV_ReadFile(buffer, (unsigned)size, f) : 0;
    buffer[*got] = 0;
    ov->OV_CloseFile(f);
    return buffer;
}

}  // namespace

// A developer edit that does not compile is set aside and the shipped file compiled in
// its place (nothing of the edit has run then).
bool LuaManager::ExecLuaFile(lua_State *L, const char *fileName, char *why, size_t why_size)
{
    if (why && why_size)
        why[0] = 0;
    if (!L)
        L = GetMainState();
    if (!L || !ov)
        return false;
    char opened[600];
    size_t got = 0;
    char *buffer = ReadLuaFile(fileName, &got, opened, sizeof opened);
    if (!buffer)
        return false;

    // Whatever the chunk returns is dropped: nobody reads it, and the state's stack
    // must not grow with every run.
    char chunk[620];
    ScriptChunkName(fileName, chunk, sizeof chunk);
    int top = lua_gettop(L);
    int compiled = luaL_loadbuffer(L, buffer, got, chunk);
    // An edit that could not be set aside and failed so before is not tried again: said once.
    if (compiled != 0 && IsDevEditFile(opened) && !SaidBefore(opened, ScriptFault::Compile, LuaErrorText(L)) &&
        SetDamagedDevEditAside(opened, LuaErrorText(L), "does not compile")) {
        lua_settop(L, top);
        free(buffer);
        buffer = ReadLuaFile(fileName, &got, opened, sizeof opened);
        if (!buffer)
            return false;
        compiled = luaL_loadbuffer(L, buffer, got, chunk);
    }
    bool ran = false;
    const char *failed = IsDevEditFile(opened) ? opened : fileName;
    if (compiled != 0)
        SayScriptFault(ScriptFault::Compile, failed, LuaErrorText(L));
    else if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        SayScriptFault(ScriptFault::Run, failed, LuaErrorText(L));
    else
        ran = true;
    if (!ran && why && why_size)
        snprintf(why, why_size, "%s", LuaErrorText(L));
    lua_settop(L, top);
    free(buffer);
    return ran;
}

bool LuaManager::ExecLuaString(lua_State *L, const char *text)
{
    if (!L)
        L = GetMainState();
    if (ov)
        ov->OV_Printf("ExecLuaString: '%s'\n", TextOrEmpty(text));
    if (!text || !text[0])
        return true;
    if (!L)
        return false;
    int top = lua_gettop(L);
    if (luaL_loadbuffer(L, text, strlen(text), nullptr) != 0) {
        lua_settop(L, top);
        return false;
    }
    if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0 && ov)
        ov->OV_PrintDebugf(1, "WARNING: ExecLuaString: error running string '%s'.\n", text);
    lua_settop(L, top);
    return true;
}

void LuaManager::SetCallFailureHandler(CallFailureHandler handler)
{
    call_failure_handler.store(handler);
}

void LuaManager::SayCallFailure(const char *function, const char *error)
{
    if (ov)
        ov->OV_PrintDebugf(2, "Unable to call '%s': %s\n", function ? function : "(null)", TextOrEmpty(error));
}

double LuaManager::CallLuaFunction(lua_State *L, const char *name)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    return FinishCall(L, name, top, 0);
}

double LuaManager::CallLuaFunctionN(lua_State *L, const char *name, double a)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushnumber(L, a);
    return FinishCall(L, name, top, 1);
}

double LuaManager::CallLuaFunction2N(lua_State *L, const char *name, double a, double b)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    return FinishCall(L, name, top, 2);
}

double LuaManager::CallLuaFunction3N(lua_State *L, const char *name, double a, double b, double c)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    lua_pushnumber(L, c);
    return FinishCall(L, name, top, 3);
}

double LuaManager::CallLuaFunctionS(lua_State *L, const char *name, const char *s)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushstring(L, s);
    return FinishCall(L, name, top, 1);
}

double LuaManager::CallLuaFunction2S(lua_State *L, const char *name, const char *s, const char *t)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushstring(L, s);
    lua_pushstring(L, t);
    return FinishCall(L, name, top, 2);
}

int LuaManager::CallLuaFunctionI(lua_State *L, const char *name, int i)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushinteger(L, i);
    return SaturatedInt(FinishCall(L, name, top, 1));
}

int LuaManager::CallLuaFunction2I(lua_State *L, const char *name, int i, int j)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushinteger(L, i);
    lua_pushinteger(L, j);
    return SaturatedInt(FinishCall(L, name, top, 2));
}

double LuaManager::CallLuaFunctionFFSI(lua_State *L, const char *name, double a, double b, const char *s, int i)
{
    if (!L)
        return 0;
    int top = BeginCall(L, name);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    lua_pushstring(L, s);
    lua_pushinteger(L, i);
    return FinishCall(L, name, top, 4);
}

void ScriptChunkName(const char *file, char *out, size_t out_size)
{
    static const char kRes[] = "res://";
    file = TextOrEmpty(file);
    if (strncmp(file, kRes, sizeof kRes - 1) == 0)
        file += sizeof kRes - 1;
    snprintf(out, out_size, "@%s", file[0] ? file : "script");
}

bool LuaTextCompiles(const char *text, size_t size, char *why, size_t why_size, const char *file)
{
    char chunk[620];
    ScriptChunkName(file, chunk, sizeof chunk);
    lua_State *L = luaL_newstate();
    if (!L) {
        snprintf(why, why_size, "there is no memory to compile it");
        return false;
    }
    const bool compiles = luaL_loadbuffer(L, text, size, chunk) == 0;
    if (!compiles) {
        const char *message = lua_tostring(L, -1);
        snprintf(why, why_size, "it does not compile: %s", message ? message : "unknown error");
    }
    lua_close(L);
    return compiles;
}
