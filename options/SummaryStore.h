#pragma once
// The nursing summary of a stay as stored in D_SUMM: the columns and their
// pick lists, the stay and patient header, the current version, the author
// list and the writers of the versions. Widget-free; every routine raises
// db::DbError. The writers run inside the caller's transaction, except
// WriteSummary and RemoveSummary, which frame their own (joining an open one).

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace summ {

// How a content column is stored.
enum class SummKind { Int, Str, Memo, Date };

struct TSummColumn {
    TSummColumn(const QString &n, SummKind k, int s = 0, const QString &flag = QString())
        : name(n), kind(k), size(s), nullFlag(flag)
    {
    }
    QString name;
    SummKind kind;
    int size = 0;      // varchar length; 0: none
    QString nullFlag;  // Date: the parameter telling that no date is given
};

// The content columns of D_SUMM in table order (everything but the key, the
// state columns NKBN, KFLG, KACD, SDTE, BYOCD, SHOCD and the audit columns).
const QList<TSummColumn> &SummaryContentColumns();
const TSummColumn *FindSummaryColumn(const QString &name);

// Pick lists of the index columns ("index": the position is stored).
namespace items {
extern const QStringList kBlood;      // BLOOD
extern const QStringList kRh;         // RH
extern const QStringList kAriNashi;   // YUKETU
extern const QStringList kInfection;  // MRSA, WASI, HCV, HBS1, HBS2
extern const QStringList kIhoken;     // IHOKEN; the last, "手入力", stored as 99
extern const QStringList kKhoken;     // KHOKEN
extern const QStringList kKaigodo;    // KHOKENLBL
extern const QStringList kSinteKyu;   // SINTEKYU
extern const QStringList kTokuKyu;    // TOKUKYU
extern const QStringList kNetakiri;   // NELBL
extern const QStringList kMahiLevel;  // MAHILBL
// Items offered by the editable lists ("text of list": the text is stored).
extern const QStringList kMahi, kIdou, kHokou, kGlass, kShochi, kIsiden, kHaise1, kHaise2, kSeiketu, kKoui, kShoku1,
    kShoku2;
// Medical procedures IH1 .. IH20.
extern const QStringList kProcedures;
}  // namespace items

inline constexpr int kIhokenManual = 99;  // IHOKEN of "手入力"
inline constexpr int kKhokenCertified = 3;  // KHOKEN 認定済

// One version of a stay's summary.
struct TSummary {
    int NTKNO = 0;
    int RNO = 0;
    int NKBN = 1;
    int KFLG = 0;
    int KACD = 0;
    int BYOCD = 0;
    int SHOCD = 0;
    QDate SDTE;
    QString SHONM;  // author's name (latest staff version), when read
    // Content column -> value; a missing or null value is stored as NULL.
    QHash<QString, QVariant> values;

    QVariant value(const QString &column) const { return values.value(column); }
    int asInt(const QString &column) const { return values.value(column).toInt(); }
    QString asStr(const QString &column) const { return values.value(column).toString(); }
    QDate asDate(const QString &column) const { return values.value(column).toDate(); }
};

// The stay and its patient as the entry heads them.
struct TSummHeader {
    bool found = false;  // the admission row is current
    int ID = 0;
    QString NAME, KANA, ADR1, ADR2, TEL, BIKO;
    int SEX = -1;
    QDate BIRTH;
    QDateTime NYUDTM;
    QDateTime TAIDTM;        // null: not discharged
    int dischargeKACD = 0;   // department of the discharge stretch
    int defaultBYOCD = 0;    // ward of the discharge stretch, else of the admission
    int defaultKACD = 0;     // department of the discharge stretch unless 0, else of the admission
};

// Reads the admission row `ntkno` with the patient's current version and the
// stay's discharge stretch.
TSummHeader LoadSummaryHeader(db::Query &q, int ntkno);
// "男性" / "女性" / blank.
QString SexText(int sex);
// Era birth date, e.g. "平成24年(2012) 11月11日"; empty without a date.
QString BirthText(const QDate &birth);
// "平成24(2012)年11月11日～" with the discharge date when there is one.
QString StayPeriodText(const QDateTime &nyu, const QDateTime &tai);
// The age in whole years on the discharge date when the stay was discharged
// from a department other than 0, else on `today`; -1 without a birth date.
int SummaryAge(const TSummHeader &h, const QDate &today);

// The current version (NKBN 1) of the stay with its author's name; none when
// the stay has no summary.
std::optional<TSummary> LoadCurrentSummary(db::Query &q, int ntkno);

// KFLG of the current version as stored now; none when there is no current
// version.
std::optional<int> ReadCurrentKflg(db::Query &q, int ntkno);
// Highest RNO of the stay over all its rows; 0 when none.
int GetMaxSummaryRno(db::Query &q, int ntkno);
// Overwrites the current version in place; returns the rows changed.
int UpdateCurrentSummary(db::Query &q, const TSummary &s, const QString &user);
// Inserts a new current version with the next RNO; returns that RNO. Raises
// when the stay still has a current version, so that none ever has two.
int InsertSummaryVersion(db::Query &q, const TSummary &s, const QString &user);
// Sets NKBN of the current version to `state` (2 superseded, 3 deleted);
// returns the rows changed.
int RetireCurrentSummary(db::Query &q, int ntkno, int state, const QString &user);
// Removes the current version; older versions stay. Returns the rows removed.
int DeleteCurrentSummary(db::Query &q, int ntkno);

// Whether a user of `rank` may change or delete a version whose KFLG is
// `kflg`: a completed summary only by a 管理者 (rank 2).
bool MayChangeSummary(int kflg, int rank);

// How a save writes.
enum class SaveWay {
    Insert,     // no current version
    Update,     // the current version in progress, in place
    Supersede,  // the completed current version superseded, its successor inserted
};
// The way a save goes, from the current version's KFLG as re-read just now
// (none: no current version) and whether the screen holds it as completed.
SaveWay ChooseSaveWay(const std::optional<int> &currentKflg, bool heldCompleted);
enum class WriteResult { Done, RetireFailed, WriteFailed };
// One transaction (begun unless one is open): the save of `s` the way given.
// A failure rolls the transaction back (when this began it) and is reported
// by the stage that failed; nothing of the save stays written.
WriteResult WriteSummary(db::Connection &c, const TSummary &s, SaveWay way, const QString &user);
// One transaction: a completed current version deleted logically (NKBN 3),
// one in progress removed. RetireFailed or WriteFailed name the stage.
WriteResult RemoveSummary(db::Connection &c, int ntkno, bool completed, const QString &user);

// One entry of the author list.
struct TStaffItem {
    int SHOCD = 0;
    QString SHONM;
};
// The staff assigned to ward `byocd` on `day` (latest, not deleted staff
// versions), by SORT then SHOCD, one entry per matching assignment.
QList<TStaffItem> LoadWardStaff(db::Query &q, int byocd, const QDate &day);

// Code and name of a pick-list master row.
struct TCodeItem {
    int code = 0;
    QString name;
};
// Visible departments and wards, by code.
QList<TCodeItem> LoadDepartments(db::Query &q);
QList<TCodeItem> LoadWards(db::Query &q);

// The current summary of the patient's most recently admitted other stay
// (later admissions count too); none when no other stay has one.
std::optional<TSummary> FindCopySource(db::Query &q, int patientId, int ntkno);
// Columns each copy group (1 既往歴 .. 9 特記事項) brings over.
const QStringList &CopyGroupColumns(int group);

}  // namespace summ
