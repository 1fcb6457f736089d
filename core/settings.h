// Program settings: reading res://prog.xml (and res://developer.xml) into the engine
// state, the application record and its parameter block, with the build variant of
// the device this program runs on.
#ifndef OV_SETTINGS_H
#define OV_SETTINGS_H

// Names of the two settings files ("res://prog.xml", "res://developer.xml").
extern const char *PLATFORM_PARAMETERS_FILENAME;
extern const char *DEVELOPER_PARAMETERS_FILENAME;

// Reads the settings: 1 once prog.xml was read, 0 when there is no application
// record or nothing is at prog.xml, -1 when it is there but cannot be read or no build
// variant fits this device (the run cannot go on). OVI_ReadProgramSettings calls it, then the settings hook.
int OVI_LoadProgramSettings(void);
// True when the last read found no build variant for this device, or found prog.xml
// there but unreadable: pre-initialisation must fail.
bool OVI_ProgramSettingsFailed(void);
// The exit status of a run whose settings failed: -1 when no build variant fits this
// device, 1 for any other failure.
int OVI_ProgramSettingsExitStatus(void);
// For a prog.xml that is there but cannot be read (something other than a file in its
// place, no permission, a damaged document, a tag longer than the XML reader holds):
// the message the run ends with, naming the file and why ("Orvex cannot start: ...",
// as for a missing program directory); "" otherwise.
// The application's data may end the start the same way: "Orvex cannot start: its
// WHAT, PATH, cannot be read: WHY." (the extension command "CannotStart", its argument
// "FILE\tWHAT\tWHY"; a WHY that begins "fails when it runs", of a script that was
// read, is said "its WHAT, PATH, fails when it runs..."); pre-initialisation then fails
// after the application's pre-initialisation event, and the message is the one the
// getter below returns.
// False, with nothing set, for an argument not of that form; the first reason stays. A run
// under way (its game shown, the start over) ends with the same words headed "Orvex
// cannot go on: " (the extension command "CannotGoOn").
// Once the log is open the message is logged as it is set: at error level, counted in the
// log's closing count, or at information level when told is true (the failure was logged
// and counted where it was found: the commands "CannotStartAsTold", "CannotGoOnAsTold").
bool OVI_SetCannotStart(const char *request, bool under_way = false, bool told = false);
const char *OVI_ProgramSettingsCannotStart(void);
// True when the message above reached standard error as it was logged (developer mode,
// or a log that is not written): whoever says it at the end does not say it there again.
bool OVI_CannotStartSaid(void);

// The file the last read took the DEVELOPER node from ("res://developer.xml" or
// "res://prog.xml"); null when neither has one.
const char *OVI_DeveloperSettingsFile(void);

// The composite variant id "PLATFORM/SIZE" of a platform number and size class.
void OVI_GetVariantId(char *out, int size, int platform_id, int screen_size_id);
// Minimum frame time for a frame-rate limit: (int)(1000 / (fps + 2)), at least 1 ms.
int OVI_MinFrameMsForFpsLimit(float fps);
// Verbose level named in a text: the first of INFO, WARNING, ERROR, SYSTEM found in
// it (tested in that order), 0 when none.
int OVI_ParseVerboseLevel(const char *text);
// A settings boolean: true when the first character is '1' or 't'.
bool OVI_SettingsBool(const char *text);

#endif
