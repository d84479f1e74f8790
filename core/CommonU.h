#pragma once
// The client's common module: globals of the logged-in session and the shared
// routines every screen uses.

#include "DmMainU.h"
#include "HolidayU.h"
#include "IniFile.h"
#include "db/Db.h"

#include <QDateTime>
#include <QString>

// Database source and password from the settings file.
extern QString gstrDBSource;
extern QString gstrDBPass;

// The logged-in user.
extern QString gstrUserID;
extern QString gstrUserNm;
extern int gintUserRank;    // 0 一般, 1 更新者, 2 管理者
extern int gintUserShoCD;   // staff code

// Option and customisation switches, read after login.
extern bool gblnOpt1;
extern bool gblnOpt2;
extern bool gblnOpt3;
extern int gintCustKbn;
// Whether the user may use the C-item event entry.
extern bool gblnInpC;

// Shared queries of the common routines, created by the main menu.
// gadoqCommon2 serves only GetRevisionStartDate.
extern db::Query *gadoqCommon;
extern db::Query *gadoqCommon2;

// Creates the shared queries on dmMAIN's connection (and frees them).
void CreateCommonQueries();
void FreeCommonQueries();

// The database server's clock (the workstation's when no row comes back);
// inside a transaction it is the transaction's start. Uses gadoqCommon.
QDateTime GetServerNow();
// True when the day of dt is on or before the closing date (M_SYSTEM code 10);
// also true when that row or its date is missing. Uses gadoqCommon.
bool IsFixedDate(const QDateTime &dt);

// Age in whole years on ref; -1 when ref lies before birth.
int CalcAge(const QDateTime &birth, const QDateTime &ref);
// Whole text is a 32-bit integer: leading blanks, sign, decimal digits or
// hexadecimal after "$", "x", "X", "0x" or "0X".
bool IsNumber(const QString &s);

// Mapping flags of MapString.
enum MapFlag : unsigned {
    mapFullWidth = 0x1,   // ASCII, blank and half-width katakana to full width
    mapHalfWidth = 0x2,   // the reverse
    mapHiragana = 0x4,    // katakana to hiragana
    mapKatakana = 0x8,    // hiragana to katakana
};
// The text mapped under flags; unchanged when the flags make no sense.
QString MapString(const QString &s, unsigned flags);
QString ToFullWidth(const QString &s);

// value cut toward zero to digits decimals (negative digits: tens, hundreds),
// on its decimal form, so 0.29 stays 0.29.
double TruncToDigits(double value, int digits);
// CR LF becomes one blank, a double quote is doubled; the caller adds the
// enclosing quotes.
QString EscapeCsvField(const QString &s);

// login and main menu
// Sets gintUserShoCD from the current M_USER row of gstrUserID (0 when there
// is none or it holds no staff code); uses gadoqCommon.
void LoadLoginStaffCode();
// Queries of the admission-chain repair, created by the main menu only while
// gintCustKbn is 1 (null otherwise).
extern db::Query *gadoqCust1;
extern db::Query *gadoqCust2;
extern db::Query *gadoqCust3;
extern db::Query *gadoqCust4;
