/*
 * Shared pieces of the ward sheets. AddStayDays writes a WITH clause that expands stay rows into
 * one row per counted day of the period, LoadStayScores collects the first and last score sums of
 * each stay chain, and Figure and DrawSheetHead format and print. TFrmWardSheet assembles the
 * condition dialog from base-class builders that add rows to one grid in call order, then supplies
 * month steps, the period check, the counting wrapper and printing.
 */
#include "WardSheetKit.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "print/plPrev.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wards {

void AddStayDays(db::Query &q, const TStayDayFilter &f)
{
    // SQL for the last counted day of a stay row that has left: BeforeLeaving stops the day before
    // TAIDTM, Leaving includes it, and Discharge includes it only when TAIKBN is 1.
    QString last;
    switch (f.last) {
    case TLastDay::BeforeLeaving:
        last = QStringLiteral("CAST(D.\"TAIDTM\" AS date) - 1");
        break;
    case TLastDay::Discharge:
        last = QStringLiteral("CASE WHEN D.\"TAIKBN\" = 1 THEN CAST(D.\"TAIDTM\" AS date) ELSE CAST(D.\"TAIDTM\" AS date) - 1 END");
        break;
    case TLastDay::Leaving:
        last = QStringLiteral("CAST(D.\"TAIDTM\" AS date)");
        break;
    }
    // S holds every day from FROMD to TOD inclusive.
    q.add(QStringLiteral("WITH S AS (SELECT CAST(G AS date) AS \"DTE\""));
    q.add(QStringLiteral("  FROM generate_series(CAST(:FROMD AS date), CAST(:TOD AS date), INTERVAL '1 day') G),"));
    // Each stay row with the first and the last day it counts inside the
    // period; only rows that touch the period (every last day above is on or
    // before the day of TAIDTM).
    q.add(QStringLiteral("SR AS (SELECT D.*, GREATEST(CAST(D.\"NYUDTM\" AS date), CAST(:FROMD AS date)) AS \"FIRSTD\","));
    // A stay without a leaving mark (TAIKBN 0) or without TAIDTM counts through the period end.
    q.add(QStringLiteral("  CASE WHEN D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" IS NULL THEN CAST(:TOD AS date)"));
    q.add(QStringLiteral("       ELSE LEAST(%1, CAST(:TOD AS date)) END AS \"LASTD\"").arg(last));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = :SDKIND"));
    // Admitted before the day after TOD, that is, on or before TOD.
    q.add(QStringLiteral("   AND D.\"NYUDTM\" < CAST(:TOD AS date) + 1"));
    q.add(QStringLiteral("   AND (D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:FROMD AS date))"));
    if (!f.withExcluded)
        q.add(QStringLiteral("   AND D.\"JOGAI\" = 0"));
    if (f.BYOCD != 0) {
        q.add(QStringLiteral("   AND D.\"BYOCD\" = :SDBYOCD"));
        q.setInt(QStringLiteral("SDBYOCD"), f.BYOCD);
    }
    q.add(QStringLiteral("),"));
    // The leave days of those stay rows.
    q.add(QStringLiteral("P AS (SELECT DISTINCT \"NTKNO\", CAST(\"NDTM\" AS date) AS \"DTE\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral("  WHERE \"NKBN\" = 1 AND \"GAI\" = 1 AND CAST(\"NDTM\" AS date) BETWEEN CAST(:FROMD AS date) AND CAST(:TOD AS date)"));
    // The same days as a range the index on NDTM can serve.
    q.add(QStringLiteral("    AND \"NDTM\" >= CAST(:FROMD AS date) AND \"NDTM\" < CAST(:TOD AS date) + 1"));
    q.add(QStringLiteral("    AND \"NTKNO\" IN (SELECT \"NTKNO\" FROM SR)),"));
    // One row per day and stay row for each day from FIRSTD to LASTD; e.g. admitted on the
    // period's third day and leaving with TAIKBN 1 on the fifth under Discharge gives days 3, 4
    // and 5.
    q.add(QStringLiteral("SD AS (SELECT S.\"DTE\", SR.* FROM S"));
    q.add(QStringLiteral("  JOIN SR ON S.\"DTE\" BETWEEN SR.\"FIRSTD\" AND SR.\"LASTD\""));
    // With skipOuting, the days on which the stay row has an outing row drop out.
    if (f.skipOuting)
        q.add(QStringLiteral("  LEFT JOIN P ON P.\"NTKNO\" = SR.\"NTKNO\" AND P.\"DTE\" = S.\"DTE\" WHERE P.\"NTKNO\" IS NULL"));
    q.add(QStringLiteral(")"));
    // FROMD, TOD and SDKIND are bound here, so SQL the caller appends after SD can use them
    // unbound.
    q.setStr(QStringLiteral("FROMD"), rpt::DayText(f.from));
    q.setStr(QStringLiteral("TOD"), rpt::DayText(f.to));
    q.setInt(QStringLiteral("SDKIND"), f.BKSYU);
}

QHash<int, TStayScores> LoadStayScores(db::Query &q, const QList<int> &chains, bool withExcluded)
{
    QHash<int, TStayScores> out;
    // An empty list returns before any query, so no empty IN () is built.
    if (chains.isEmpty())
        return out;
    QStringList params;
    q.clear();
    // Each chain gets its own parameter :C0, :C1 and so on, joined into the IN list below.
    for (int i = 0; i < chains.size(); ++i) {
        params << QStringLiteral(":C%1").arg(i);
        q.setInt(QStringLiteral("C%1").arg(i), chains[i]);
    }
    q.add(QStringLiteral("SELECT C.\"NNTKNO\", I.\"NDTM\","));
    q.add(QStringLiteral("  I.\"A01\"+I.\"A02\"+I.\"A03\"+I.\"A04\"+I.\"A05\"+I.\"A06\"+I.\"A07\"+I.\"A08\"+I.\"A09\"+I.\"A10\""
                         "+I.\"A11\"+I.\"A12\"+I.\"A13\"+I.\"A14\"+I.\"A15\" AS \"ASUM\","));
    q.add(QStringLiteral("  I.\"B01\"+I.\"B02\"+I.\"B03\"+I.\"B04\"+I.\"B05\"+I.\"B06\"+I.\"B07\"+I.\"B08\"+I.\"B09\"+I.\"B10\""
                         "+I.\"B11\"+I.\"B12\"+I.\"B13\" AS \"BSUM\""));
    q.add(QStringLiteral("FROM \"RIV2\".\"D_INPDT\" I"));
    q.add(QStringLiteral("JOIN \"RIV2\".\"D_NTDATA\" C ON C.\"NTKNO\" = I.\"NTKNO\" AND C.\"NKBN\" = 1"));
    // Only current, active score rows of kind 4 that are not outings (GAI 0).
    q.add(QStringLiteral("WHERE I.\"NKBN\" = 1 AND I.\"GAI\" = 0 AND I.\"ACTKBN\" = 1 AND I.\"BKSYU\" = 4"));
    if (!withExcluded)
        q.add(QStringLiteral("  AND C.\"JOGAI\" = 0"));
    q.add(QStringLiteral("  AND C.\"NNTKNO\" IN (%1)").arg(params.join(QLatin1Char(','))));
    // Sorted so each chain's first row is its earliest score and each later row overwrites the
    // last one; equal NDTM are ordered by INPKNO.
    q.add(QStringLiteral("ORDER BY C.\"NNTKNO\", I.\"NDTM\", I.\"INPKNO\""));
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        const int n = d.asInt(QStringLiteral("NNTKNO"));
        const QDateTime t = d.asDateTime(QStringLiteral("NDTM"));
        const int a = d.asInt(QStringLiteral("ASUM")), b = d.asInt(QStringLiteral("BSUM"));
        auto it = out.find(n);
        if (it == out.end())
            out.insert(n, TStayScores{t, a, b, t, a, b});
        else {
            it->lastAt = t;
            it->A2 = a;
            it->B2 = b;
        }
    }
    q.close();
    return out;
}

QString Figure(qint64 num, qint64 den, const QString &pattern)
{
    // A zero or negative denominator prints 0 in the pattern instead of dividing.
    return den > 0 ? rpt::FormatQuotient(num, den, pattern) : rpt::FormatQuotient(0, 1, pattern);
}

void DrawSheetHead(TplPrev &p, const TSheetHead &h)
{
    p.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    p.FontSize(h.titleSize);
    p.TextOutLB(200, 250, h.title);
    p.FontSize(h.lineSize);
    p.TextRectLC(200, 450, 270, 330, QStringLiteral("抽出期間："));
    p.TextRectLC(450, 1000, 270, 330,
                 h.from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" ～ ") +
                     h.to.toString(QStringLiteral("yyyy/MM/dd")));
    if (!h.ward.isEmpty()) {
        p.TextRectLC(200, 450, 330, 390, QStringLiteral("病　　棟："));
        // The ward's name may use the line up to the forms' right edge.
        p.TextRectFitLC(450, 1920, 330, 390, h.ward);
    }
}

}  // namespace wards

// ------------------------------------------------------------ TFrmWardSheet

TFrmWardSheet::TFrmWardSheet(QWidget *owner, const QString &title, const QString &explanation)
    : TFrmReportDlg(owner, title, explanation)
{
}

// The ward combo is built only for a non-empty all-wards caption; then the period, the exclusion
// check and the buttons, each added below the previous row.
void TFrmWardSheet::buildSheet(const QString &allText, bool months)
{
    if (!allText.isEmpty())
        buildWard(allText);
    buildSheetPeriod(months);
    buildJogai();
    resize(640, 360);
}

wards::TSheetCond TFrmWardSheet::SheetConditions() const
{
    wards::TSheetCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.BYOCD = WardCode();
    c.withExcluded = cbJogai->isChecked();
    c.wardText = WardText();
    return c;
}

void TFrmWardSheet::buildWard(const QString &allText)
{
    m_allText = allText;
    cmbByo = new QComboBox(Panel2);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    cmbByo->setMinimumWidth(200);
    m_grid->addWidget(new QLabel(QStringLiteral("病　棟"), Panel2), m_row, 0);
    m_grid->addWidget(cmbByo, m_row++, 1);
}

void TFrmWardSheet::fillWards()
{
    // No combo exists when buildSheet got an empty caption.
    if (!cmbByo)
        return;
    FillWardCombo();
    // Item 0 is relabelled with the caption passed to buildSheet and selected.
    cmbByo->setItemText(0, m_allText);
    cmbByo->setCurrentIndex(0);
}

void TFrmWardSheet::buildSheetPeriod(bool months)
{
    buildPeriod(QStringLiteral("抽出期間"));
    if (!months)
        return;
    // Month steps in place of the day buttons.
    for (QPushButton *b : {btnFBef, btnFToday, btnFAft, bbtnTBef, bbtnTToday, bbtnTAft}) {
        b->hide();
        b->setObjectName(QString());
    }
    auto month = [this](const char *name, const char *caption, void (TFrmWardSheet::*click)()) {
        auto *m = new QPushButton(QString::fromUtf8(caption), Panel2);
        m->setObjectName(QString::fromLatin1(name));
        m->setAutoDefault(false);
        connect(m, &QPushButton::clicked, this, click);
        return m;
    };
    bbtnFBef = month("bbtnFBef", "<<　前月", &TFrmWardSheet::bbtnFBefClick);
    bbtnFAft = month("bbtnFAft", "翌月　>>", &TFrmWardSheet::bbtnFAftClick);
    bbtnTBefM = month("bbtnTBef", "<<　前月", &TFrmWardSheet::bbtnTBefMonthClick);
    bbtnTAftM = month("bbtnTAft", "翌月　>>", &TFrmWardSheet::bbtnTAftMonthClick);
    auto *box = new QHBoxLayout;
    box->addWidget(bbtnFBef);
    box->addWidget(bbtnFAft);
    box->addSpacing(60);
    box->addWidget(bbtnTBefM);
    box->addWidget(bbtnTAftM);
    box->addStretch(1);
    m_grid->addLayout(box, m_row++, 1, 1, 2);
}

void TFrmWardSheet::buildJogai()
{
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者も対象にする場合はチェック"), false);
    buildButtons();
    // These sheets only print, so the CSV button is hidden.
    bbtnCSV->hide();
}

namespace {
QDate firstOf(const QDate &d) { return QDate(d.year(), d.month(), 1); }
// First of the next month minus one day.
QDate lastOf(const QDate &d) { return firstOf(d).addMonths(1).addDays(-1); }
}  // namespace

// Sets the `months` whole months ending with the month before the server's current one: in month M
// with months 3, To becomes the last day of M-1 and From the first day of M-3.
void TFrmWardSheet::setMonthsBack(int months)
{
    const QDate today = ServerToday();
    const QDate end = firstOf(today).addDays(-1);
    dtpTDte->setDate(end);
    dtpFDte->setDate(firstOf(end).addMonths(-(months - 1)));
    dtpFDte->setFocus();
}

// From steps land on the first of a month; To steps below land on the last of a month, e.g. from a
// To on the 15th, the previous step gives the last day of the month before.
void TFrmWardSheet::bbtnFBefClick() { dtpFDte->setDate(firstOf(FromDate()).addMonths(-1)); }
void TFrmWardSheet::bbtnFAftClick() { dtpFDte->setDate(firstOf(FromDate()).addMonths(1)); }
void TFrmWardSheet::bbtnTBefMonthClick() { dtpTDte->setDate(lastOf(firstOf(ToDate()).addMonths(-1))); }
void TFrmWardSheet::bbtnTAftMonthClick() { dtpTDte->setDate(lastOf(firstOf(ToDate()).addMonths(1))); }

bool TFrmWardSheet::CheckPeriod(const QString &caption)
{
    // No period master is checked (None, 0); on failure the focus returns to the From date.
    return rpt::CheckReportPeriod(*ADOQ, FromDate(), ToDate(), rpt::TPeriodMaster::None, 0, caption, QString(),
                                  [this] { dtpFDte->setFocus(); }, this);
}

bool TFrmWardSheet::runCount(const QString &caption, const std::function<void()> &count)
{
    return rpt::RunWithHourglass(this, caption, count, QStringLiteral("抽出処理に失敗しました。"));
}

void TFrmWardSheet::printPage(const QString &previewTitle, TPrinterOrientation o,
                              const std::function<void(TplPrev &)> &draw)
{
    // The orientation is set before the preview is bound to the printer and given its title.
    SetUpPrinter(o);
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = previewTitle;
    rpt::PrintDocument(plPrev1, [&] { draw(plPrev1); });
}
