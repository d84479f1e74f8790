#pragma once
// What every report shares, without widgets: the exact number formatter, the
// patient-day and overnight-leave rules, item counts, the period check, form
// titles and kind names, the one CSV writer and the print helpers.
//
// Dates travel as 'yyyy-MM-dd' text read on the server (TO_CHAR in the
// connection's time zone), so a report and the evaluation screens agree on
// which day a moment belongs to.

#include "db/Db.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <span>

class QWidget;
class TplPrev;

namespace rpt {

// ------------------------------------------------------------ formatting

enum class TRounding { HalfUp, Cut };

// num / den (den > 0, num >= 0) formatted exactly, without binary floating
// point, by a pattern of the reports: "#.##", "#0.0", "##0.0", "#.00",
// "##0.00", "#,0.00", "#", "0.00", "#,0". '0' places are always written,
// '#' places only when they hold a digit, ',' groups thousands. A value
// that would leave no digit at all is written "0".
QString FormatQuotient(qint64 num, qint64 den, const QString &pattern, TRounding r = TRounding::HalfUp);
// A whole number by the same patterns ("#,0", "#").
QString FormatInt(qint64 n, const QString &pattern);
// k / n × 100 by the pattern; rounding half up or cutting on the exact quotient.
QString FormatRatio(qint64 k, qint64 n, const QString &pattern, TRounding r = TRounding::HalfUp);
// num / den in the shortest general form with at most 15 significant digits
// (as a spreadsheet reads it back): 1/3 → "0.333333333333333", 3/2 → "1.5".
QString FormatGeneral(qint64 num, qint64 den);

// ------------------------------------------------------- kinds and titles

// "一般", "HCU", "ICU", "包括ケア", "回復期" (radio items and CSV file names).
QString KindName(int BKSYU);
// "一般", "ＨＣＵ", "ＩＣＵ", "包括ケア", "回復期", "療養", "療届" (CSV condition lines).
QString KindNameFull(int BKSYU);
// "一般", "HCU", "ICU", "ケア", "回復" (evaluation lists); empty for another kind.
QString KindShort(int BKSYU);
// The same with "療養", "療届" for kinds 5 and 6 (patient lists).
QString KindShortAll(int BKSYU);
// Title of the evaluation form of a kind at a revision index (report headings).
QString EvalFormTitle(int BKSYU, int Kptn);
// Title letters spaced with full-width blanks: "病棟" → "病　棟".
QString SpacedTitle(const QString &title);
// 'yyyy年m月d日'.
QString JapaneseDate(const QDate &d);

// ---------------------------------------------------------- patient days

// Which leaving days count as patient-days (the check boxes of a report).
enum class TLeaveDayRule {
    None,       // never
    SameDay,    // cbNTai: a discharge on the day the stay was admitted
    Discharge,  // cbTaiin / cbTAI: any discharge day, not a transfer-out day
    Leaving,    // cbTai: every leaving day, discharge or transfer
};

// The days of one stretch as the reports judge them.
struct TStretchDays {
    QString NYUDTE;    // first day of the stretch
    QString TAIDTE;    // leaving day; "9999-12-31" while open
    int TAIKBN = 0;    // 0 open, 1 discharge, 2 transfer out
    QString ADMDTE;    // day the stay was admitted (its admission row)
};

// True when `day` is a patient-day of the stretch: begun on or before it and
// still there after it, or its leaving day where the rule lets that count.
bool IsPatientDay(const TStretchDays &s, const QString &day, TLeaveDayRule rule);
// True when the leaving day itself counts under the rule.
bool LeavingDayCounts(const TStretchDays &s, TLeaveDayRule rule);

// The first rule that applies among the boxes, in the order of the summary
// screens: discharge day, leaving day, same-day discharge, none.
TLeaveDayRule LeaveDayRuleOf(bool taiin, bool tai, bool ntai);

// SQL column lines giving, for the evaluation `evalAlias` of the stretch
// `stayAlias`, the number of the patient's latest current stretch begun on the
// evaluation's day (the same-day look-up of the overnight-leave rule) as
// SAMEDAYNTKNO; NULL when none began that day. Asked only of placeholders.
QStringList SameDayStayColumn(const QString &evalAlias, const QString &stayAlias);
// An overnight-leave placeholder takes a day off unless another stretch of the
// patient began that day (`sameDay` 0: none found).
inline bool LeaveTakesDayOff(int sameDay, int NTKNO) { return sameDay == 0 || sameDay == NTKNO; }

// The one-row look-up itself, by stay number or by patient number: the
// patient's latest current stretch begun on `day`, 0 when none.
int FindSameDayStayByStay(db::Query &q, int NTKNO, const QString &day);
int FindSameDayStayByPatient(db::Query &q, int ID, const QString &day);

// ------------------------------------------------------------ patient lists

// LEFT JOIN lines of a stretch D: ward B, room R, department K, the current
// patient version Z and the stay's admission row N; with `dischargeRow` also
// the stay's current discharge row T.
QStringList StayJoinLines(bool dischargeRow = false);
// Select-list lines of those joins: BYONM, ROOMNM, KARNM, NAME, KANA, SEX and
// the birth day as BIRTHDTE ('yyyy-MM-dd').
QStringList StayJoinColumns();
// The stretch, ward, room, department and patient columns every patient
// list shows.
struct TListPerson {
    int BYOCD = 0;
    QString BYONM;
    int ROOMNO = 0;
    QString ROOMNM;
    int BKSYU = 0;
    int KACD = 0;
    QString KANM;  // the department's one-letter name
    int ID = 0;
    QString KNJNM, KNJANM;
    QString SEX;
    QDate BIRTH;
};
// Reads them from a row with D's codes and StayJoinColumns().
void ReadListPerson(const db::Dataset &d, TListPerson &p);
// "   AND D.<column> = :<column>" with the code as a typed parameter; nothing
// for 0 ("全て").
void AddCodeCondition(db::Query &q, const QString &column, int code);
// "男" for SEX 0, "女" otherwise (also without a patient row).
QString SexText(const QVariant &SEX);
// A 'yyyy-MM-dd' text as a date (null when empty).
QDate DateOfText(const QString &yyyyMMdd);
// Whole years on `day`; 0 without a birth date.
int AgeOn(const QDate &birth, const QDate &day);

// ------------------------------------------------------------ item counts

struct TABfld {
    int Acnt = 0;
    int Bcnt = 0;
    int Ccnt = 0;
};
// Community-care evaluations carry no B items from revision index 3 unless
// the hospital keeps them (M_SYSTEM 320).
inline bool ItemCountsWithoutB(int BKSYU, int FCKBDSP, int Kptn) { return BKSYU == 3 && FCKBDSP == 0 && Kptn > 2; }
// Numbers of A, B and C items of kind valid on day (0 when none).
TABfld LoadItemCounts(db::Query &q, int BKSYU, const QDate &day, bool withoutB);
// The same for every day from..to in one query, keyed by 'yyyy-MM-dd'.
QHash<QString, TABfld> LoadItemCountsRange(db::Query &q, int BKSYU, const QDate &from, const QDate &to,
                                           bool withoutB);
// M_SYSTEM 320 NUM1 (0 when missing).
int ReadCkbDsp(db::Query &q);
// BYONM of a ward; empty when not found.
QString GetWardName(db::Query &q, int BYOCD);
// Every ward name by code (one query).
QHash<int, QString> LoadWardNames(db::Query &q);

// ------------------------------------------------------------ period check

enum class TPeriodMaster { None, ItemsOfKind, Destinations };
// The validity period of the master rows valid on a day (the first row's).
struct TMasterPeriod {
    bool found = false;
    QDate from, to;
};
// Item options of the kind (M_HYOFLD) or destinations (M_TAISAKI) valid on `day`.
TMasterPeriod MasterPeriodOn(db::Query &q, TPeriodMaster master, int BKSYU, const QDate &day);
// Order and item-period checks of a report period. A failure shows its
// warning captioned `caption` and returns false; `focusStart` is called when
// the start lies after the end. `periodStart` gets the start (YDTESTR) of the
// common validity period.
bool CheckReportPeriod(db::Query &q, const QDate &from, const QDate &to, TPeriodMaster master, int BKSYU,
                       const QString &caption, const QString &orderMessage = QString(),
                       const std::function<void()> &focusStart = {}, QWidget *parent = nullptr,
                       QDate *periodStart = nullptr);
// True when `day` lies in the validity period of some M_HYOFLD row of any kind.
bool InSomeItemPeriod(db::Query &q, const QDate &day);

// ------------------------------------------------------------ CSV output

// Lines of a CSV file: cells joined by commas.
class TCsvLine {
public:
    TCsvLine &text(const QString &s);         // quoted as it stands
    TCsvLine &escaped(const QString &s);      // through EscapeCsvField, quoted
    TCsvLine &bare(const QString &s);         // unquoted (numbers, dates)
    TCsvLine &num(qint64 n) { return bare(QString::number(n)); }
    TCsvLine &empty() { return bare(QString()); }
    QString str() const { return m_cells.join(QLatin1Char(',')); }

private:
    QStringList m_cells;
};

// The condition lines of the list reports after their period: the kind,
// the ward, the exclusion line when excluded stays are left out, the
// department, and the empty line before the header.
QStringList ListConditionLines(int BKSYU, const QString &wardText, const QString &deptText, bool jogai);
// The item captions "A1".."An", "A計" (then B, C) of each group with items;
// with `alwaysA` the A group (at least "A計") even without items.
void AppendItemCaptions(TCsvLine &h, const TABfld &ab, bool alwaysA = false);
// The item values of each group with items, each followed by its sum;
// `alwaysA` as for the captions.
void AppendItemValues(TCsvLine &o, const TABfld &ab, std::span<const int> A, std::span<const int> B,
                      std::span<const int> C, int Asum, int Bsum, int Csum, bool alwaysA = false);

enum class TCsvResult { Written, Cancelled, Failed };
// Asks for the file (proposed name, Windows-style filter "説明 (*.csv)|*.csv"),
// encodes the lines in CP932 with CR LF and replaces the file in one step.
// A character CP932 cannot hold is named in a warning and nothing is
// written; a cancelled dialog says nothing. On success the information
// "正常に出力しました。" captioned `caption`.
TCsvResult WriteCsvFile(QWidget *parent, const QString &proposedName, const QString &filter,
                        const QStringList &lines, const QString &caption);
// The same without the dialog; `error` gets the message of a failure.
bool SaveCsvLines(const QString &fileName, const QStringList &lines, QString *error);

// ------------------------------------------------------------ printing

// Sets the largest font size from `start` down to `minimum` (whole points)
// at which text fits `width`; returns it.
// A heading cell filled silver (the brush is white again afterwards).
void FillSilver(TplPrev &prev, int x1, int x2, int y1, int y2);
// A silver heading band framed at `frameWidth`, thin lines after it.
void SilverBand(TplPrev &prev, int x1, int x2, int y1, int y2, int frameWidth);

double FitFontSize(TplPrev &prev, const QString &text, int width, double start = 10, double minimum = 6);
// BeginDoc, the drawing, EndDoc and the preview; when the drawing fails the
// document is still ended and previewed, then the failure is passed on.
void PrintDocument(TplPrev &prev, const std::function<void()> &draw);

// Runs one report run with the hourglass: a database failure is shown
// (captioned `caption`, or `failMessage` instead of its text when given)
// and the dialog stays as it was. Returns false after a failure.
bool RunWithHourglass(QWidget *parent, const QString &caption, const std::function<void()> &run,
                      const QString &failMessage = QString());

// Days from..to as 'yyyy-MM-dd'.
QStringList DaysOf(const QDate &from, const QDate &to);
inline QString DayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace rpt
