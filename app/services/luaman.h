// The Lua scripting manager: opens and closes Lua 5.1 states, keeps the registry of
// script functions every service contributes and installs it into every state it
// opens (after the engine's built-in functions), runs script files and strings, and
// calls global Lua functions by name.
//
// Every state gets the base, math, string and table libraries and nothing else (no io,
// os, package); the base library's `print` writes nothing ("Print" writes to the log).
// Each state carries one user pointer, kept in a table beside the state.
//
// The registry, the list of open states and the user-pointer table are guarded by one
// lock: the loading thread opens and closes states while the main thread registers.
// A state itself is used by one thread at a time.
#ifndef APP_SERVICES_LUAMAN_H
#define APP_SERVICES_LUAMAN_H

#include <lua.hpp>

#include "ntextnumber.h"

#include <string>

class LuaManager {
public:
    // Opens the main state; returns true. The first service to start.
    bool Initialize();
    // Closes the main state and empties the registry of script functions, so that the
    // next start registers its functions anew; other open states are left to their
    // owners, with the functions they hold.
    void Shutdown();
    // The main state, null before Initialize and after Shutdown.
    lua_State *GetMainState();

    // A new state with the libraries, the built-in functions and every registered
    // function; null when Lua has no memory. The argument has no effect.
    lua_State *OpenLuaState(int unused = 0);
    // A state with the libraries and the built-in functions only: registered functions
    // are not installed, now or later, and the state is not in the open-state list (its
    // owner closes it with lua_close). Null when Lua has no memory.
    lua_State *OpenStandaloneLuaState();
    // Forgets the state (takes it off the open states, drops its user pointer), then
    // closes it; a state the manager did not open is closed all the same.
    void CloseLuaState(lua_State *L);
    // Number of states opened here and not closed yet.
    int GetNumberOfOpenStates();

    // Registers a script function under a name and installs it in every open state (and
    // every later one). A name registered before keeps its first function and shows a
    // popup. Meant for the main thread (a developer warning otherwise).
    void AddLuaFunction(const char *name, lua_CFunction fn);
    // Number of registered functions.
    int GetNumberOfFunctions();
    // Whether a function is registered under the name (since the last Shutdown).
    bool IsFunctionRegistered(const char *name);
    // Sets the global `name` of one state to the function.
    static void RegisterLuaFunc(lua_State *L, const char *name, lua_CFunction fn);

    // The user pointer of a state (null until set, and for states not known here).
    void SetLuaStateUserData(lua_State *L, void *p);
    void *GetLuaStateUserData(lua_State *L);

    // Whether the global `name` (looked up raw) is a function; the stack is unchanged.
    static bool DoesLuaFunctionExist(lua_State *L, const char *name);

    // Runs a script file found through the engine's search paths (null state: the main
    // state); false, said at error level in every mode, when it is not there, cannot be
    // read, does not compile or fails. The
    // chunk is named by its file, so Lua's errors read "ui/shop.lua:1: ..."; a failure's
    // error text, whole, goes to why when given (empty when the file did not open).
    bool ExecLuaFile(lua_State *L, const char *fileName, char *why = nullptr, size_t why_size = 0);
    // Runs a text (null state: the main state). True for a null or empty text and for a
    // text that ran, also when the run failed (a log line says so); false when it does
    // not compile.
    bool ExecLuaString(lua_State *L, const char *text);

    // Call a global Lua function by name with the arguments shown, protected, and give
    // its one result as a number (0 for a failed call, a missing or non-numeric result).
    // A failed call goes to the failure handler (SetCallFailureHandler), and is said in
    // the log by SayCallFailure unless the handler took it. A null state gives 0 and does
    // nothing. The stack is left as it was.
    double CallLuaFunction(lua_State *L, const char *name);
    double CallLuaFunctionN(lua_State *L, const char *name, double a);
    double CallLuaFunction2N(lua_State *L, const char *name, double a, double b);
    double CallLuaFunction3N(lua_State *L, const char *name, double a, double b, double c);
    double CallLuaFunctionS(lua_State *L, const char *name, const char *s);
    double CallLuaFunction2S(lua_State *L, const char *name, const char *s, const char *t);
    // These two give the result's whole part held in the int range (SaturatedInt).
    int CallLuaFunctionI(lua_State *L, const char *name, int i);
    int CallLuaFunction2I(lua_State *L, const char *name, int i, int j);
    double CallLuaFunctionFFSI(lua_State *L, const char *name, double a, double b, const char *s, int i);

    // Whoever owns a state may answer for the failures of the functions called in it
    // (the screens take away a screen whose script fails): true when it took the failure
    // (and said it, or had said it before), false to have it said here. One handler;
    // null for none. Called on the thread of the call.
    typedef bool (*CallFailureHandler)(lua_State *L, const char *function, const char *error);
    void SetCallFailureHandler(CallFailureHandler handler);
    // The one line a failed call is said by, in every mode, at error level: "Unable to
    // call '<function>': <Lua's error>".
    static void SayCallFailure(const char *function, const char *error);
};

// The one scripting manager. It has no state of its own: what it keeps is built on
// first use, so it may be used from any static initialiser, and is freed at exit.
extern LuaManager lua_man;

// The error text of a failed Lua call at the top of the stack, never null.
const char *LuaErrorText(lua_State *L);

// A script value as a number, the one way every script argument and result is read: a
// number as Lua holds it (NaN is 0, said as no number), a text by the rule of numbers in
// text as the whole text (ntextnumber.h: "0x10", "inf" and "12abc" are 0, as Lua reads
// a text that is no number; "1e-400" is 0, said as too near 0), anything else 0. The
// status, when asked, says how the value was read (NTEXT_NO_NUMBER for a missing value).
// A text with a NUL inside holds more than its C string shows: it reads as a number with
// other text after it (NTEXT_TEXT_AFTER: "7\0junk" as "7junk"), and is said once (a
// warning in the log) with the value as given (LuaValueGiven), the script function and
// the script's place it was given at, and what it is read as.
double LuaNumber(lua_State *L, int index, nTextNumberStatus *status = nullptr);
// The same reading, saying nothing: for a reader that says a value not read as written
// itself, once, with what it knows of it (a component's property, an effect's parameter)
// and the value as given (LuaValueGiven).
double LuaNumberSaidByCaller(lua_State *L, int index, nTextNumberStatus *status);
// The text of a script's string value that is to be read as a number, the one way every
// reader takes it (null when the value is not a string); *nul_inside is set for a text
// with a NUL inside, which a reader takes as a number with other text after it.
const char *LuaNumberText(lua_State *L, int index, bool *nul_inside);
// A script value as given, for what is said of it: a text quoted whole (a NUL as "\0",
// other control characters as "\x1f"; past 1000 characters their count), a number as
// Lua writes it ("nan" for the one that is none), else the type's name ("nil").
std::string LuaValueGiven(lua_State *L, int index);
// A script argument as an int without raising: a missing or non-number value is 0, NaN
// is 0 and numbers past the int range saturate (Lua's own integer cast of a huge
// number is undefined).
int LuaToInt(lua_State *L, int index);
// A script argument as a float without raising: a missing or non-number value is 0,
// NaN is 0 and the value is limited to +-1e9, so that a wild script value leaves sizes,
// positions and times defined (numeric texts count, read by LuaNumber).
float LuaToFloat(lua_State *L, int index);
// A script flag without raising: a number is true when not 0 (NaN counts 0), any other
// value by Lua's truth (nil and false are false).
bool LuaToFlag(lua_State *L, int index);
// The text, or "" for null (a missing script string, a name not given).
const char *TextOrEmpty(const char *text);

// Whether a script's text compiles whole, in a fresh state of its own (nothing of the
// game's is touched), as the loader compiles it: the start's check of the program's
// scripts. False with "it does not compile: " and the
// compiler's own words (or why no state could be made) in why; the chunk is named by
// file as the loader names it (ScriptChunkName).
bool LuaTextCompiles(const char *text, size_t size, char *why, size_t why_size, const char *file = nullptr);
// The chunk name a script file is compiled under: "@" and the file's name in the program
// directory ("res://" dropped), so Lua's messages read "ui/tutorial.lua:74: ...".
void ScriptChunkName(const char *file, char *out, size_t out_size);

#endif
