#pragma once
// The client's common module: globals of the logged-in session and the shared
// routines every screen uses.

#include "DmMainU.h"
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
