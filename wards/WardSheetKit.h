#pragma once
// What the ward forms share: the patient-days of a period as one query
// grouped by day, the exact figures, the sheet dialog (period, ward, the
// exclusion box and the one print button) and the head of a printed form.

#include "FrmReportDlgU.h"
#include "ReportKitU.h"
#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class QCheckBox;
class TplPrev;

namespace wards {

// The conditions of a ward form: period, ward (0: every ward), whether stays
// excluded from aggregation count too, and the ward list's text.
struct TSheetCond {
    QDate from;
    QDate to;
    int BYOCD = 0;
    bool withExcluded = false;  // cbJogai ticked
    QString wardText;
};

// Up to which day a stay row is a patient-day.
enum class TLastDay {
    BeforeLeaving,  // never its leaving day
    Discharge,      // its discharge day, not a transfer-out day
    Leaving,        // every leaving day
};

struct TStayDayFilter {
    QDate from;
    QDate to;
    int BKSYU = 4;
    bool withExcluded = false;  // cbJogai ticked: JOGAI 1 rows count too
    int BYOCD = 0;              // 0: every ward
    TLastDay last = TLastDay::BeforeLeaving;
    bool skipOuting = true;     // a current outing placeholder takes the day off
};
// Adds "WITH ... SD AS (...)" to `q`: SD holds one row per patient-day of
// the period, the day "DTE" (date) followed by every column of the stay row
// and its "FIRSTD" and "LASTD" below. SR holds each stay row that touches the
// period with the first and the last day it counts there ("FIRSTD",
// "LASTD"; none when the last is before the first); without skipOuting its
// days are SD's, so SR counts them without a row per day.
// The caller goes on with "SELECT ... FROM SD ..." (or SR).
void AddStayDays(db::Query &q, const TStayDayFilter &f);

// The first and the last adopted kind-4 evaluation (GAI 0) of stay chains,
// over every current stay row of each chain: time, A sum and B sum.
struct TStayScores {
    QDateTime firstAt;
    int A1 = 0, B1 = 0;
    QDateTime lastAt;
    int A2 = 0, B2 = 0;
};
// One query for all `chains` (NNTKNO); `withExcluded` false skips stay rows
// with JOGAI 1. A chain without evaluations is missing from the result.
QHash<int, TStayScores> LoadStayScores(db::Query &q, const QList<int> &chains, bool withExcluded);

// num / den by the pattern; a zero denominator gives the pattern's zero.
QString Figure(qint64 num, qint64 den, const QString &pattern);

// Title (at `titleSize`), period and ward lines of a one-page form, in
// "ＭＳ Ｐ明朝"; returns the y below them.
struct TSheetHead {
    QString title;
    double titleSize = 16;
    double lineSize = 12;
    QDate from;
    QDate to;
    QString ward;  // no ward line when empty
};
void DrawSheetHead(TplPrev &p, const TSheetHead &h);

}  // namespace wards

// A ward form's dialog: the report dialog with the print button only, the
// exclusion box "評価集計除外患者も対象にする場合はチェック" and, where the form
// has one, a ward list whose first item is the form's own "…全て".
class TFrmWardSheet : public TFrmReportDlg {
    Q_OBJECT
public:
    TFrmWardSheet(QWidget *owner, const QString &title, const QString &explanation);

    QCheckBox *cbJogai = nullptr;
    QPushButton *bbtnFBef = nullptr, *bbtnFAft = nullptr;  // month buttons
    QPushButton *bbtnTBefM = nullptr, *bbtnTAftM = nullptr;

    // Month buttons of the period.
    void bbtnFBefClick();
    void bbtnFAftClick();
    void bbtnTBefMonthClick();
    void bbtnTAftMonthClick();

    // Period, ward and exclusion box as chosen.
    wards::TSheetCond SheetConditions() const;

protected:
    // The ward list (first item `allText`; none when empty), the period (day
    // or month buttons), the exclusion box and the print button.
    void buildSheet(const QString &allText, bool months);
    void buildWard(const QString &allText);
    // The period with day buttons, or with month buttons ("<<　前月", "翌月　>>").
    void buildSheetPeriod(bool months);
    void buildJogai();
    void fillWards();
    // Ends the period `months` calendar months back: from the first day of
    // the first month to the last day of the previous month of today.
    void setMonthsBack(int months);
    // Order check of the period, captioned `caption`.
    bool CheckPeriod(const QString &caption);
    // Runs the count with the hourglass; "抽出処理に失敗しました。" on failure.
    bool runCount(const QString &caption, const std::function<void()> &count);
    // Prints one page with its preview title.
    void printPage(const QString &previewTitle, TPrinterOrientation o, const std::function<void(TplPrev &)> &draw);

private:
    QString m_allText;
};
