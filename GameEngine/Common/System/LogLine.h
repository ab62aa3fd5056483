#pragma once
// The diagnostic log file (the -crcLog file) and the action log written into it.
//
// Both read their settings from the global data through a settings source that the global data
// installs when it is created and removes when it goes. With no source installed the engine behaves
// as without global data: nothing is written and action logging is off.
//
// Callable from the main thread and the logic thread: one lock guards the file.

#include <cstdint>
#include <string>
#include <string_view>

// A view of the settings: the text stays the global data's own (nothing is copied per line) and is
// read only while the source is called, under the log's lock.
struct LogLineSettings {
    std::string_view diagnosticLogFile; // -crcLog file name; empty: no diagnostic log
    bool logActions = false;            // -logActions
};

// Fills `settings` from the global data; false when there is no global data.
using LogLineSettingsSource = bool (*)(LogLineSettings& settings);

// Installs the settings source (null removes it).
void setLogLineSettingsSource(LogLineSettingsSource source);

// Appends `text` and a line feed to the diagnostic log file. The file is opened at the first line,
// replacing an old file of that name, kept open and flushed after every line. Nothing is written
// without global data or with an empty file name. When the file cannot be opened the line is
// dropped and the next line tries again. Callers cut their lines to their own buffers; the text is
// written as it is.
void writeLogLine(const char* text);

// With action logging on, writes "ACTION <frame> <kind> <name> <x> <y> <z>" (coordinates with one
// decimal, the whole line cut to 255 characters) through writeLogLine. Null texts are written empty.
void logAction(uint32_t frame, const char* kind, const char* templateName, float x, float y, float z);

// Closes the diagnostic log file; the next line opens it again (replacing it). For shutdown and
// tests.
void closeDiagnosticLogFile();
