// The table of built-in script functions, in the order they are installed, and the
// functions of the program itself: version, shutdown, key states, the extension call,
// time, popups, files, window mode, script inclusion and the log.
#include "app/services/luaman-builtins.h"

#include "app/services/filehelpers.h"
#include "app/services/luaman.h"
#include "app/services/prog.h"

#include "ovkeynames.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

namespace {

// The effect library's calls, set when it starts (null before).
std::atomic<const LuaEffectCalls *> effect_calls{nullptr};

// Each script name maps to one C function, and a name may differ from its function
// ("OV_SetPixelFilter" runs luaf_SetPixelFilter). The final {nullptr, nullptr} entry ends the loop
// in LuaInstallBuiltins and marks the end for users of LuaGetBuiltins.
const luaL_Reg kBuiltins[] = {
    {"GetVersionString", luaf_GetVersionString},
    {"OrvexShutdown", luaf_OrvexShutdown},
    {"OV_LoadBitmap", luaf_OV_LoadBitmap},
    {"OV_GetBitmap", luaf_OV_GetBitmap},
    {"OV_GetBitmapWidth", luaf_OV_GetBitmapWidth},
    {"OV_GetBitmapHeight", luaf_OV_GetBitmapHeight},
    {"OV_GetFont", luaf_OV_GetFont},
    {"OV_GetFontHeight", luaf_OV_GetFontHeight},
    {"OV_DrawBitmapRS", luaf_OV_DrawBitmapRS},
    {"OV_DrawBitmapMirroredRS", luaf_OV_DrawBitmapMirroredRS},
    {"OV_DrawBitmapS", luaf_OV_DrawBitmapS},
    {"OV_DrawBitmap", luaf_OV_DrawBitmap},
    {"OV_DrawSubBitmap", luaf_OV_DrawSubBitmap},
    {"OV_DrawBitmapAligned", luaf_OV_DrawBitmapAligned},
    {"OV_DrawRect", luaf_OV_DrawRect},
    {"OV_DrawLine", luaf_OV_DrawLine},
    {"OV_DrawText", luaf_OV_DrawText},
    {"OV_SetPixelFilter", luaf_SetPixelFilter},
    {"OV_SetColor", luaf_OV_SetColor},
    {"OV_SetAlpha", luaf_OV_SetAlpha},
    {"OV_SetBlend", luaf_OV_SetBlend},
    {"OV_SetTextAlign", luaf_OV_SetTextAlign},
    {"OV_SetTextboxWidth", luaf_OV_SetTextboxWidth},
    {"OV_SetTextTransform", luaf_OV_SetTextTransform},
    {"OV_SetScissorRect", luaf_OV_SetScissorRect},
    {"OV_RemoveScissorRect", luaf_OV_RemoveScissorRect},
    {"OV_SetBitmapFrame", luaf_OV_SetBitmapFrame},
    {"OV_GetNumBitmapFrames", luaf_OV_GetNumBitmapFrames},
    {"OV_GetTextWidth", luaf_OV_GetTextWidth},
    {"OV_GetTextHeight", luaf_OV_GetTextHeight},
    {"OV_GetKeyState", luaf_OV_GetKeyState},
    {"OV_GetKeyStateFloat", luaf_OV_GetKeyStateFloat},
    {"OV_SetKeyState", luaf_OV_SetKeyState},
    {"OV_SetKeyStateFloat", luaf_OV_SetKeyStateFloat},
    {"OV_SlideMusicVolume", luaf_OV_SlideMusicVolume},
    {"OV_GetSound", luaf_OV_GetSound},
    {"OV_PlaySound", luaf_OV_PlaySound},
    {"OV_LoadSound", luaf_OV_LoadSound},
    {"OV_ReleaseSound", luaf_OV_ReleaseSound},
    {"OV_SetChannelFrequency", luaf_OV_SetChannelFrequency},
    {"OV_SetChannelLooping", luaf_OV_SetChannelLooping},
    {"OV_SetChannelPaused", luaf_OV_SetChannelPaused},
    {"OV_StopChannel", luaf_OV_StopChannel},
    {"OV_SlideChannelVolume", luaf_OV_SlideChannelVolume},
    {"OV_SetSoundParm", luaf_OV_SetSoundParm},
    {"OV_CallExtension", luaf_OV_CallExtension},
    {"OV_GetTime", luaf_OV_GetTime},
    {"OV_Popup", luaf_OV_Popup},
    {"OV_CreateBitmap", luaf_OV_CreateBitmap},
    {"OV_RefreshBitmap", luaf_OV_RefreshBitmap},
    {"OV_ReleaseBitmap", luaf_OV_ReleaseBitmap},
    {"OV_PushTransformTranslation", luaf_OV_PushTransformTranslation},
    {"OV_PushTransformRotation", luaf_OV_PushTransformRotation},
    {"OV_PushTransformScale", luaf_OV_PushTransformScale},
    {"OV_PopTransform", luaf_OV_PopTransform},
    {"OV_SetBitmapCacheMode", luaf_OV_SetBitmapCacheMode},
    {"OV_FileExists", luaf_OV_FileExists},
    {"OV_BlurBitmap", luaf_OV_BlurBitmap},
    {"OV_CopyBitmap", luaf_OV_CopyBitmap},
    {"OV_BitmapColorSepia", luaf_OV_BitmapColorSepia},
    {"OV_BitmapColorBlackAndWhite", luaf_OV_BitmapColorBlackAndWhite},
    {"SetMusicVolume", luaf_SetMusicVolume},
    {"SetSoundVolume", luaf_SetSoundVolume},
    {"GetMusicVolume", luaf_GetMusicVolume},
    {"GetSoundVolume", luaf_GetSoundVolume},
    {"SetScreenWindowed", luaf_SetScreenWindowed},
    {"IsScreenWindowed", luaf_IsScreenWindowed},
    {"CacheSound", luaf_CacheSound},
    {"PlaySound", luaf_PlaySound},
    {"SwitchMusic", luaf_SwitchMusic},
    {"SlideMusicVolume", luaf_SlideMusicVolume},
    {"SetMusicLooping", luaf_SetMusicLooping},
    {"StopMusic", luaf_StopMusic},
    {"GetCurrentMusicAsString", luaf_GetCurrentMusicAsString},
    {"CacheFX", luaf_CacheFX},
    {"SpawnFX", luaf_SpawnFX},
    {"DM_GetValue", luaf_DM_GetValue},
    {"DM_GetArraySize", luaf_DM_GetArraySize},
    {"DM_GetArrayId", luaf_DM_GetArrayId},
    {"DM_GetNumberOfArrays", luaf_DM_GetNumberOfArrays},
    {"DM_GetNodeIndexById", luaf_DM_GetNodeIndexById},
    {"DM_GetNumber", luaf_DM_GetNumber},
    {"LuaInclude", luaf_LuaInclude},
    {"Localize", luaf_Localize},
    {"LocalizeComment", luaf_LocalizeComment},
    {"LocalizeNewLine", luaf_LocalizeNewLine},
    {"LocalizeNumber", luaf_LocalizeNumber},
    {"LocalizeTime", luaf_LocalizeTime},
    {"GetFormattedTime", luaf_GetFormattedTime},
    {"ReloadFxs", luaf_ReloadFxs},
    {"IsDeveloperModeActive", luaf_IsDeveloperModeActive},
    {"Print", luaf_Print},
    {nullptr, nullptr},
};

}  // namespace

void LuaInstallBuiltins(lua_State *L)
{
    // Registers through LuaManager::RegisterLuaFunc one entry at a time, stopping at the first
    // null name.
    for (const luaL_Reg *r = kBuiltins; r->name; r++)
        LuaManager::RegisterLuaFunc(L, r->name, r->func);
}

const luaL_Reg *LuaGetBuiltins()
{
    return kBuiltins;
}

int luaf_GetVersionString(lua_State *L)
{
    // prog.version is copied into a buffer one byte longer and ended there, so the pushed text
    // stops at the array's end even when the array holds no terminating zero.
    char version[sizeof prog.version + 1];
    memcpy(version, prog.version, sizeof prog.version);
    version[sizeof prog.version] = 0;
    lua_pushstring(L, version);
    return 1;
}

int luaf_OrvexShutdown(lua_State *L)
{
    ov->OV_SignalShutdown();
    return 0;
}

int luaf_OV_GetKeyState(lua_State *L)
{
    // The key name is resolved with OV_GetKeyByName on every call. The integer and float forms
    // read and write through separate engine calls.
    lua_pushinteger(L, ov->OV_GetKeyStatei(OV_GetKeyByName(lua_tostring(L, 1))));
    return 1;
}

int luaf_OV_GetKeyStateFloat(lua_State *L)
{
    lua_pushnumber(L, ov->OV_GetKeyStatef(OV_GetKeyByName(lua_tostring(L, 1))));
    return 1;
}

int luaf_OV_SetKeyState(lua_State *L)
{
    ov->OV_SetKeyStatei(OV_GetKeyByName(lua_tostring(L, 1)), LuaToInt(L, 2));
    return 0;
}

int luaf_OV_SetKeyStateFloat(lua_State *L)
{
    ov->OV_SetKeyStatef(OV_GetKeyByName(lua_tostring(L, 1)), LuaToFloat(L, 2));
    return 0;
}

int luaf_OV_CallExtension(lua_State *L)
{
    const char *command = lua_tostring(L, 1);
    const char *argument = TextOrEmpty(lua_tostring(L, 2));
    size_t len = strlen(argument);
    char buffer[1024];
    // A 1022-character argument passes with its zero in the last used byte. One of 1023 or more
    // characters is reported and nothing is called.
    if (len >= sizeof buffer - 1) {
        // Refused, and said: a cut argument would name something else.
        ov->OV_PrintDebugf(2, "Lua OV_CallExtension ('%s'): its argument of %zu characters is longer than the %zu "
                              "it takes; nothing was done.\n",
                           command ? command : "(none)", len, sizeof buffer - 2);
        return 0;
    }
    // The argument is copied with its zero into a local buffer, and that buffer, not the Lua
    // string, goes to the engine.
    memcpy(buffer, argument, len + 1);
    const char *reply = ov->OV_CallExtension(command, buffer);
    // A null reply gives the script nothing, so it sees nil.
    if (!reply)
        return 0;
    lua_pushstring(L, reply);
    return 1;
}

int luaf_OV_GetTime(lua_State *L)
{
    lua_pushinteger(L, (lua_Integer)ov->OV_GetTime());
    return 1;
}

int luaf_OV_Popup(lua_State *L)
{
    // Passing the text as a "%s" argument keeps percent signs in script text from being read as
    // format directives; Print does the same.
    ov->OV_Popupf(0, "%s", TextOrEmpty(lua_tostring(L, 1)));
    return 0;
}

int luaf_OV_FileExists(lua_State *L)
{
    const char *name = lua_tostring(L, 1);
    // The result is the integer 1 or 0 rather than a boolean, and in Lua both are true, so scripts
    // must compare the value. A null name gives 0.
    lua_pushinteger(L, name && FileOpens(name) ? 1 : 0);
    return 1;
}

int luaf_SetScreenWindowed(lua_State *L)
{
    // Only the stored parameter changes; nothing here switches the display.
    prog.parms.windowed = lua_toboolean(L, 1) ? 1 : 0;
    return 0;
}

int luaf_IsScreenWindowed(lua_State *L)
{
    lua_pushboolean(L, prog.parms.windowed);
    return 1;
}

int luaf_LuaInclude(lua_State *L)
{
    // The file runs in the calling state through the Lua manager, and nothing is returned to the
    // script.
    lua_man.ExecLuaFile(L, lua_tostring(L, 1));
    return 0;
}

const char *LuaFormattedTime(int ms, const char *format)
{
    // The text lives in a per-thread buffer that the next call on the same thread overwrites, and
    // luaf_GetFormattedTime copies it at once with lua_pushstring.
    static thread_local char text[64];
    int s = ms / 1000;
    int hours = s / 3600, rest = s % 3600;
    int n = 0;
    // 3725000 ms is 3725 s, or 1 hour with 125 s left, giving "01:02:05". 65000 ms with "MM:SS"
    // has no hours and no "H", giving "01:05". The second snprintf starts after any hours part.
    if (hours != 0 || (format && strchr(format, 'H')))
        n = snprintf(text, sizeof text, "%.2d:", hours);
    snprintf(text + n, sizeof text - n, "%.2d:%.2d", rest / 60, rest % 60);
    return text;
}

int luaf_GetFormattedTime(lua_State *L)
{
    // Without a second argument the format is "HH:MM:SS", so hours always show. A nil given
    // explicitly leaves the format null, and hours then show only when not 0.
    const char *format = lua_type(L, 2) == LUA_TNONE ? "HH:MM:SS" : lua_tostring(L, 2);
    lua_pushstring(L, LuaFormattedTime(LuaToInt(L, 1), format));
    return 1;
}

int luaf_IsDeveloperModeActive(lua_State *L)
{
    lua_pushboolean(L, prog.parms.developer_mode);
    return 1;
}

int luaf_Print(lua_State *L)
{
    ov->OV_Printf("%s", TextOrEmpty(lua_tostring(L, 1)));
    return 0;
}

void LuaSetEffectCalls(const LuaEffectCalls *calls)
{
    // The release store pairs with the acquire loads in the three effect functions, so a thread
    // that sees the pointer also sees the calls written into the struct before it was set. Only
    // the pointer is kept, so the struct must stay valid while set.
    effect_calls.store(calls, std::memory_order_release);
}

int luaf_CacheFX(lua_State *L)
{
    const LuaEffectCalls *calls = effect_calls.load(std::memory_order_acquire);
    // Each call is checked on its own, so the library may leave any of the three null.
    if (calls && calls->cache)
        calls->cache(lua_tostring(L, 1));
    return 0;
}

int luaf_SpawnFX(lua_State *L)
{
    const LuaEffectCalls *calls = effect_calls.load(std::memory_order_acquire);
    if (calls && calls->spawn)
        calls->spawn(lua_tostring(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3),
                     LuaToFloat(L, 4), LuaToFloat(L, 5));
    return 0;
}

int luaf_ReloadFxs(lua_State *)
{
    const LuaEffectCalls *calls = effect_calls.load(std::memory_order_acquire);
    if (calls && calls->reload)
        calls->reload();
    return 0;
}
