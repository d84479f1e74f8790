/*
 * Builds a dialog that prints which staff are assigned to which ward on a chosen date. On first
 * show the ward combo is filled, each item holding its ward code (0 for 全て), and the date picker
 * is set to server time. Printing collects rows through assignstore into aryOut. PrintList then
 * draws them as a ruled table on a new portrait preview and repeats PrintPageHeader on every page.
 * A ward name is written only where the ward changes or a page starts, so a run of rows for one
 * ward reads as one merged cell.
 */
#include "FrmOutShoHaiU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "PeopleKit.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "ui/Ui.h"
#include "widgets/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kRIV2 = QStringLiteral("RIV2");
const QString kFont = QStringLiteral("ＭＳ Ｐ明朝");
// Right edges of the first five columns, inside the 150 to 1950 table. The header and every row
// draw their vertical rules here, and the titles table uses the same bounds.
const int kSeps[] = {500, 700, 1110, 1500, 1725};
// Inset between a rule and the text beside it.
constexpr int kPad = print::kCellPad;
}  // namespace

TFrmOutShoHai::TFrmOutShoHai(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmOutShoHai"));
    setWindowTitle(QStringLiteral("職員配属一覧"));
    setTitle(QStringLiteral("職員配属一覧"));
    auto *root = new QVBoxLayout(pnlClient);
    root->addWidget(new QLabel(QStringLiteral("指定した条件で職員配属一覧を出力します。"), pnlClient));
    auto *g = new QGridLayout;
    pdeSrcDtm = new TDateTimePicker(pnlClient);
    pdeSrcDtm->setObjectName(QStringLiteral("pdeSrcDtm"));
    pdeSrcDtm->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    const evalform::TDayButtons days = evalform::dayButtons(pnlClient);
    btnFBef = days.bef;
    btnFToday = days.today;
    btnFAft = days.aft;
    auto *dl = new QHBoxLayout;
    dl->addWidget(pdeSrcDtm, 1);
    dl->addWidget(btnFBef);
    dl->addWidget(btnFToday);
    dl->addWidget(btnFAft);
    cmbByo = new QComboBox(pnlClient);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    cmbByo->setMaxVisibleItems(20);
    cbDspKbn = new QCheckBox(QStringLiteral("非表示になっている病棟も対象とする場合チェック"), pnlClient);
    cbDspKbn->setObjectName(QStringLiteral("cbDspKbn"));
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("対象日時")), 0, 0);
    g->addLayout(dl, 0, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("病　棟")), 1, 0);
    g->addWidget(cmbByo, 1, 1);
    g->addWidget(cbDspKbn, 2, 0, 1, 2);
    root->addLayout(g);
    root->addWidget(new QLabel(QStringLiteral("※職員配属メンテで登録されている職員のみが対象です。"), pnlClient));
    auto *bl = new QHBoxLayout;
    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QString(), pnlClient);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), pnlClient);
    bl->addStretch(1);
    bl->addWidget(bbtnPrint);
    bl->addWidget(bbtnClose);
    root->addLayout(bl);
    connect(btnFBef, &QPushButton::clicked, this, &TFrmOutShoHai::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmOutShoHai::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmOutShoHai::btnFAftClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutShoHai::bbtnPrintClick);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 260);
}

void TFrmOutShoHai::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // The combo is filled and server time is read only on the first show.
    if (!m_shown) {
        m_shown = true;
        InitAssignmentOutput();
    }
}

void TFrmOutShoHai::InitAssignmentOutput()
{
    cmbByo->clear();
    // 全て carries 0 as its data and every other item carries its BYOCD, so CollectAssignments can
    // pass currentData() straight through.
    cmbByo->addItem(QStringLiteral("全て"), 0);
    const db::Dataset wards = assignstore::LoadWards(dmMAIN->ADOCPOST);
    for (int i = 0; i < wards.recordCount(); ++i)
        cmbByo->addItem(wards.value(i, QStringLiteral("BYONM")).toString(), wards.value(i, QStringLiteral("BYOCD")).toInt());
    cmbByo->setCurrentIndex(0);
    btnFTodayClick();
}

void TFrmOutShoHai::btnFBefClick()
{
    // Moves a whole day back and keeps the time of day.
    pdeSrcDtm->setDateTime(pdeSrcDtm->dateTime().addDays(-1));
}

void TFrmOutShoHai::btnFAftClick()
{
    pdeSrcDtm->setDateTime(pdeSrcDtm->dateTime().addDays(1));
}

void TFrmOutShoHai::btnFTodayClick()
{
    QDateTime now = GetServerNow();
    // Seconds and milliseconds are dropped so the value matches the minute precision of the
    // picker's display format.
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    pdeSrcDtm->setDateTime(now);
}

bool TFrmOutShoHai::CollectAssignments()
{
    // Only the date part of the picker is passed, so the time of day does not change which rows
    // are found.
    aryOut = assignstore::CollectAssignments(dmMAIN->ADOCPOST, pdeSrcDtm->date(), cmbByo->currentData().toInt(),
                                             cbDspKbn->isChecked());
    if (aryOut.isEmpty()) {
        Ui::info(QStringLiteral("対象情報が存在しませんでした。"), kRIV2, this);
        return false;
    }
    return true;
}

void TFrmOutShoHai::bbtnPrintClick()
{
    {
        // The wait cursor ends with this block, before either the empty-result message or
        // PrintList, which sets its own cursor.
        evalform::WaitCursor wait;
        if (!CollectAssignments())
            return;
    }
    PrintList();
}

void TFrmOutShoHai::PrintPageHeader(TplPrev &prev, int page, const QString &printTime)
{
    const QDate d = pdeSrcDtm->date();
    prev.FontName(kFont);
    prev.FontSize(12);
    // Title line: the picked date passed through ToFullWidth, then the list name, then the ward
    // shown in the combo.
    prev.TextRectFitLT(150, 1950, 150, 150,
                       ToFullWidth(QStringLiteral("【%1年%2月%3日】").arg(d.year()).arg(d.month()).arg(d.day())) +
                           QStringLiteral("職員配属一覧") + QStringLiteral(" 【病棟：") + cmbByo->currentText() +
                           QStringLiteral("】"));
    prev.FontSize(11);
    prev.BrushStyle(bsSolid);
    prev.BrushColor(QColor(192, 192, 192));
    prev.FillRect(150, 1950, 200, 250);
    prev.BrushColor(Qt::white);
    prev.LineStyle(lsSolid);
    prev.LineWidth(2);
    prev.RectLine(150, 1950, 200, 250);
    for (int x : kSeps)
        prev.Line(x, x, 200, 250);
    const struct {
        int x1, x2;
        const char *t;
    } titles[] = {{150, 500, "病棟"},      {500, 700, "職員番号"},   {700, 1110, "職員名"},
                  {1110, 1500, "カナ名"}, {1500, 1725, "配属開始"}, {1725, 1950, "配属終了"}};
    for (const auto &t : titles)
        prev.TextRectFitCC(t.x1 + kPad, t.x2 - kPad, 200, 250, QString::fromUtf8(t.t));
    TPageFooterLayout foot;
    foot.xLeft = 110;
    foot.xRight = 1950;
    // The footer sits at y 2810 with yIsTop set, below the lowest possible row, which ends at
    // 2750.
    foot.y = 2810;
    foot.yIsTop = true;
    PrintPageFooter(prev, printTime, page, foot);
}

void TFrmOutShoHai::PrintList()
{
    // Print time is read once, so every page footer shows the same value.
    const QString printTime = FormatPrintTime(GetServerNow());
    TplSetPrinter printer;
    printer.GetPrinterInfo();
    printer.SetPaperNumber(9);
    printer.SetOrientation(poPortrait);
    printer.CallSetting();
    TplPrev prev;
    prev.plSetPrinter = &printer;
    prev.Title = QStringLiteral("配属先一覧");
    {
        evalform::WaitCursor wait;
        prev.BeginDoc();
        int page = 1;
        PrintPageHeader(prev, page, printTime);
        int y = 250;
        bool firstOfPage = true;
        int lastWard = -1;
        for (const assignstore::TAssignOutRow &r : aryOut) {
            // Rows are 50 high and start at y 250. A row that would start at 2750 or later goes to
            // a new page instead, so each page holds 50 rows (tops 250 to 2700). The page's bottom
            // rule is drawn before the break.
            if (y > 2745) {
                prev.LineWidth(0);
                prev.Line(150, 1950, y, y);
                prev.NewPage();
                PrintPageHeader(prev, ++page, printTime);
                y = 250;
                firstOfPage = true;
            }
            prev.FontName(kFont);
            prev.LineStyle(lsSolid);
            prev.LineWidth(2);
            // Outer borders are 2 wide and inner column rules are 0 wide.
            prev.Line(150, 150, y, y + 50);
            prev.Line(1950, 1950, y, y + 50);
            prev.LineWidth(0);
            for (int x : kSeps)
                prev.Line(x, x, y, y + 50);
            // Every row except a page's first gets a top rule across the columns after the ward
            // column. The first row's top is the bottom border of the heading band.
            if (!firstOfPage)
                prev.Line(500, 1950, y, y);
            // The ward cell is filled, and its top rule drawn, only when the ward code differs
            // from the previous row or the page is new. Otherwise the cell stays open and blank.
            if (firstOfPage || r.BYOCD != lastWard) {
                if (!firstOfPage)
                    prev.Line(150, 500, y, y);
                // Each ShrinkToFit call gets the column's inner width (here 500 - kPad - 155) and
                // the bounds 11 and 8. FontSize(11) is set again before the plain columns.
                peoplekit::ShrinkToFit(prev, r.BYONM, 500 - kPad - 155, 11, 8);
                prev.TextRectFitLC(155, 500 - kPad, y, y + 50, r.BYONM);
            }
            prev.FontSize(11);
            prev.TextRectFitRC(500 + kPad, 695, y, y + 50, QString::number(r.SHOCD));
            peoplekit::ShrinkToFit(prev, r.SHONM, 1110 - kPad - 705, 11, 8);
            prev.TextRectFitLC(705, 1110 - kPad, y, y + 50, r.SHONM);
            peoplekit::ShrinkToFit(prev, r.SHOKNM, 1500 - kPad - 1115, 11, 8);
            prev.TextRectFitLC(1115, 1500 - kPad, y, y + 50, r.SHOKNM);
            prev.FontSize(11);
            // A start date of 1899/12/31 or an end date of 9999/12/31 leaves its cell blank, as an
            // invalid value does.
            if (r.HDTESTR.isValid() && r.HDTESTR.date() != QDate(1899, 12, 31))
                prev.TextRectFitCC(1500 + kPad, 1725 - kPad, y, y + 50, r.HDTESTR.toString(QStringLiteral("yyyy/MM/dd")));
            if (r.HDTEEND.isValid() && r.HDTEEND.date() != QDate(9999, 12, 31))
                prev.TextRectFitCC(1725 + kPad, 1950 - kPad, y, y + 50, r.HDTEEND.toString(QStringLiteral("yyyy/MM/dd")));
            lastWard = r.BYOCD;
            firstOfPage = false;
            y += 50;
        }
        // Closing rule, 2 wide, under the last row of the last page.
        prev.LineWidth(2);
        prev.Line(150, 1950, y, y);
        prev.EndDoc();
    }
    prev.ShowModal();
}
