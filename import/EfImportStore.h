#pragma once
// Data side of the EF import: the run's shared state, the settings it reads,
// the staging of the E and F files (D_EFDTE, D_EFDATA, D_USEDRUG), the C-item
// records rebuilt from the staged acts and the emergency flags of general-ward
// admissions. Widget-free. Every step writes inside the caller's transaction
// (see EfImportRun.h) and raises on failure; nothing here commits.

#include "CItemStore.h"
#include "EfFileReader.h"
#include "EfItems.h"
#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <stdexcept>

// ------------------------------------------------------------ records

// The 13 sub-item flags U01..U13 of one option.
using TrecUFld = std::array<int, 13>;

// One sub-item group of the general-ward item set with its flags: the EF
// collectors' own (the input form has a TUFld of another shape in the same
// program).
using TEfUFld = ef::TUFldEF;

// Validity period of the general-ward item set; both invalid when none.
struct TrecYDTE {
    QDate YDTESTR;
    QDate YDTEEND;
};

// ------------------------------------------------------------ state

// State of one dialog and its runs, shared by every step of the import.
struct TEfState {
    // Read on show (PrepareEFQueries).
    bool hasMethodRow = false;  // M_SYSTEM code 310 exists: the import may run
    int FHY2 = 0;               // 1: evaluation method II
    int intCust = 0;            // M_SYSTEM code 5000 NUM1; 2: M_IDTOSNO maps the numbers
    int FSKACD = 0;             // dental department, left out of the sweep
    qint64 addValue = 0;        // nedtAdd: data identification number − this = patient
    bool autoAdd = false;       // cbAutoAdd

    // Inputs of the run.
    QString pathE, pathF;
    QString user;  // INSUSERID of written rows

    // Set by the run.
    QDate FYDTESTR;       // M_EFCONV version of the run; invalid: none
    QDate versionDay;     // the E file's first execution date (or today)
    int FKptn = 0;        // revision index of versionDay
    int MaxIdx = 0;       // C look-back window index
    TrecYDTE FrecYDTE;    // general-ward item set holding versionDay
    QDate STRDTE, ENDDTE;  // the EF period: first and last staged execution day
    QStringList ErrLog;   // leave mismatches found by the sweep

    QVector<TEfUFld> FaryUFld;  // C sub-item groups of the record being built
};

// ------------------------------------------------------------ errors

// A step that ends the run with a plain warning (no error class shown).
class EEfRefusal : public std::runtime_error {
public:
    EEfRefusal(const QString &text, const QString &caption);
    QString text;
    QString caption;
};

// "class name" CR LF "text" of a failure, as the import shows it.
QString EfFailureText(const std::exception &e);

// ------------------------------------------------------------ progress

// Status line and progress bar of the dialog; the steps report through it.
class TEfProgress {
public:
    virtual ~TEfProgress() = default;
    virtual void status(const QString &) {}
    virtual void progressStart(int /*max*/) {}
    virtual void progressStep(int /*n*/ = 1) {}
    virtual void progressHide() {}
};

// ------------------------------------------------------------ settings

// Reads codes 310, 1, 5000 and the dental department into `st`
// (PrepareEFQueries without the settings file).
void LoadEFSettings(db::Connection &c, TEfState &st);
// M_SYSTEM code 330 NUM2 is 1: another system is linking admission data.
bool IsAdmissionLinkRunning(db::Connection &c);
// Writes the add value into M_SYSTEM code 1 STR2 (row created when missing)
// in a transaction of its own unless one is open. Raises DbError.
void SaveAddValue(db::Connection &c, qint64 value);
// Sets M_SYSTEM code 330 NUM1 (the running flag) and commits, in its own
// transaction. Raises DbError.
void SetEFRunningFlag(db::Connection &c, int value);

// ------------------------------------------------------------ version

// Period of the general-ward item set (M_HYONM kind 0) holding `day`; false
// when none.
bool GetItemSetValidity(db::Connection &c, const QDate &day, TrecYDTE &out);
// Start of the M_EFCONV version valid on `day` (the latest start when
// several are); invalid when none.
QDate FindEFConvVersion(db::Connection &c, const QDate &day);
// Sets versionDay (first E line, else `today`), FYDTESTR, FKptn, MaxIdx and
// FrecYDTE. Returns false when no item set holds the day (the run goes on).
// Raises EEfLineError when the first E line has no execution date.
bool DetermineEFMasterVersion(db::Connection &c, TEfState &st, const TEfFirstLine &first, const QDate &today);

// ------------------------------------------------------------ staging

// Deletes the used-drug rows of the months from `first`'s to `last`'s.
void ClearUsedDrugMonths(db::Connection &c, const QDate &first, const QDate &last);
// The whole load: staging tables replaced by the files' acts, drugs
// registered (from the 2022 revision). Sets nothing in `st` but reads it.
void LoadEFFiles(db::Connection &c, const TEfState &st, const TEfFiles &files, TEfProgress &p);

// ------------------------------------------------------------ C records

// FaryUFld from M_UCHIFLD kind 0 valid on `day`: every group, or the C
// groups only. A day without groups gives an empty list.
void LoadBreakdownFields(db::Connection &c, TEfState &st, bool cOnly, const QDate &day);

// Writes the C records (one flag set, a D_OPEDTU row per C group of its
// day) with the next event numbers, through the C-item event writer.
void InsertOperationRecord(db::Connection &c, QVector<TCItemEvent> &records, const QString &user);

// Sets STRDTE/ENDDTE from the staging, replaces the period's C records by
// those the staged acts give. Raises EEfRefusal for empty staging and a
// period across two revisions.
void RebuildOperationRecords(db::Connection &c, TEfState &st, TEfProgress &p);

// ------------------------------------------------------------ emergency

// Item number of the emergency-admission item under revision index kptn.
int EmergencyItemNo(int kptn);
// The staged acts of the patient on the admission day hold a code of the
// emergency item of the run's version.
bool IsEmergencyAdmissionInEF(db::Connection &c, const TEfState &st, const QDateTime &admission, int ID);
// KHKBN of every current general-ward admission whose admission day lies in
// the EF period set from the staged acts, in place. Returns the rows changed.
int RefreshEmergencyAdmissionFlags(db::Connection &c, const TEfState &st, TEfProgress &p);
