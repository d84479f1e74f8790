#pragma once
// The per-user settings file riv2.ini. Every call opens the file anew, so two
// screens (or two programs) always see each other's last write.

#include <QString>

// Settings folder, always ending in '/': $XDG_CONFIG_HOME/RIV2/ (default
// ~/.config/RIV2/). Set once at start by InitAppPath().
extern QString gstrAppPath;

// The user's configuration folder without a trailing slash.
QString GetAppDataFolder();
void InitAppPath();
// Creates gstrAppPath owner-only when it is missing; false when it cannot.
bool EnsureAppFolder();
QString IniFileName();

// A missing file returns false and leaves `value` as the caller set it.
bool ReadIniInt(const QString &section, const QString &key, int &value);
bool ReadIniStr(const QString &section, const QString &key, QString &value);
// Creates the file (owner-only) and section when missing, not the folder.
// Throws std::runtime_error when the file cannot be written.
bool WriteIniInt(const QString &section, const QString &key, int value);
bool WriteIniStr(const QString &section, const QString &key, const QString &value);
// Removes every line of `key` in `section`; the file is rewritten only when
// it held one. Throws std::runtime_error when it cannot be written.
void DeleteIniKey(const QString &section, const QString &key);

namespace ini {
// Same semantics on an explicit file; used by the installer and tests.
bool readStr(const QString &file, const QString &section, const QString &key, QString &value);
void writeStr(const QString &file, const QString &section, const QString &key, const QString &value);
void removeKey(const QString &file, const QString &section, const QString &key);
}  // namespace ini
