/*
 * Builds a condition form on pnlClient with a number range, four text filters and a five-way
 * order, and runs both output buttons through CollectRows. CollectRows reads the people of
 * m_spec.table that match filter() into aryPrn. Printing asks first, stamps sdate from the server,
 * then draws A4 landscape pages in the preview. Each page repeats the header, with the condition
 * line, two caption rows and the footer, above at most 11 two-line rows. CSV output writes the
 * subclass's csvLines() and names bad characters with badCharsText(). The form is reset only on
 * its first show.
 */
#include "FrmOutPeopleU.h"

#include "CommonU.h"
#include "PeopleKit.h"
#include "SrcKanjaStore.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "widgets/NumberEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Set again for every row, because the page header and ShrinkToFit change the font in between.
const QString kFont = QStringLiteral("ＭＳ Ｐ明朝");
}  // namespace

TFrmOutPeople::TFrmOutPeople(const TPeopleOutSpec &spec, QWidget *owner) : TFrmOBaseDlg(owner), m_spec(spec)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setTitle(spec.title);
    auto *root = new QVBoxLayout(pnlClient);
    root->addWidget(new QLabel(spec.prompt, pnlClient));
    auto *g = new QGridLayout;
    nedtFr = new TNumberEdit(pnlClient);
    nedtFr->setObjectName(QStringLiteral("nedtFr"));
    nedtTo = new TNumberEdit(pnlClient);
    nedtTo->setObjectName(QStringLiteral("nedtTo"));
    edtName = peoplekit::lineEdit(pnlClient, "edtName", 50);
    edtAdr = peoplekit::lineEdit(pnlClient, "edtAdr", 120);
    edtPost = peoplekit::lineEdit(pnlClient, "edtPost", 10);
    edtPost->setPlaceholderText(QStringLiteral("(XXX-XXXX)"));
    edtTEL = peoplekit::lineEdit(pnlClient, "edtTEL", 20);
    edtTEL->setPlaceholderText(QStringLiteral("(XXXX-XX-XXXX)"));
    // The checked index goes out as the order of the rows; index 0, ＩＤ, is the one InitOutput
    // restores.
    rdgNarabi = new peoplekit::TRadioGroup(QStringLiteral("並び順"),
                                           {QStringLiteral("ＩＤ"), QStringLiteral("氏名"), QStringLiteral("住所"),
                                            QStringLiteral("郵便番号"), QStringLiteral("電話番号")},
                                           3, pnlClient);
    rdgNarabi->setObjectName(QStringLiteral("rdgNarabi"));
    g->addWidget(peoplekit::caption(pnlClient, spec.codeCaption), 0, 0);
    auto *cd = new QHBoxLayout;
    cd->addWidget(nedtFr);
    cd->addWidget(peoplekit::caption(pnlClient, QStringLiteral("～")));
    cd->addWidget(nedtTo);
    g->addLayout(cd, 0, 1);
    g->addWidget(peoplekit::caption(pnlClient, spec.kanaCaption), 1, 0);
    g->addWidget(edtName, 1, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("住　　所")), 2, 0);
    g->addWidget(edtAdr, 2, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("郵便番号")), 3, 0);
    g->addWidget(edtPost, 3, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("TEL")), 4, 0);
    g->addWidget(edtTEL, 4, 1);
    g->addWidget(rdgNarabi, 5, 0, 1, 2);
    root->addLayout(g);
    // The connects below use the buttons this call places in bbtnPrint and bbtnCSV, so they must
    // follow it.
    root->addLayout(peoplekit::OutputButtons(this, pnlClient, bbtnPrint, bbtnCSV, bbtnClose));
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutPeople::bbtnPrintClick);
    connect(bbtnCSV, &QPushButton::clicked, this, &TFrmOutPeople::bbtnCSVClick);
    resize(520, 380);
}

void TFrmOutPeople::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Only the first show resets, so a dialog hidden and shown again keeps the conditions typed.
    if (!m_shown) {
        m_shown = true;
        InitOutput();
    }
}

void TFrmOutPeople::InitOutput()
{
    // Both numbers at 0 mean no range; the page header then prints no number condition.
    nedtFr->setValue(0);
    nedtTo->setValue(0);
    edtName->clear();
    edtAdr->clear();
    edtPost->clear();
    edtTEL->clear();
    rdgNarabi->setItemIndex(0);
    nedtFr->setFocus();
}

// Read live from the widgets, so each page header calls it again and shows the conditions as they
// are at print time.
people::TPeopleOutFilter TFrmOutPeople::filter() const
{
    people::TPeopleOutFilter f;
    f.codeFrom = nedtFr->value();
    f.codeTo = nedtTo->value();
    f.kana = edtName->text();
    f.adr = edtAdr->text();
    f.post = edtPost->text();
    f.tel = edtTEL->text();
    f.order = rdgNarabi->itemIndex();
    return f;
}

void TFrmOutPeople::CollectRows()
{
    // aryPrn is replaced on each call, and both buttons call this first, so output always follows
    // the conditions at the click.
    aryPrn = people::CollectRows(dmMAIN->ADOCPOST, *m_spec.table, filter());
}

// Default message for characters the CSV encoding cannot hold; the patient screen supplies its
// own.
QString TFrmOutPeople::badCharsText() const
{
    return QStringLiteral("CSVファイルに出力できない文字が含まれています：");
}

bool TFrmOutPeople::WriteCsv(const QString &fileName)
{
    return peoplekit::WriteCsvFile(this, fileName, csvLines(), badCharsText());
}

void TFrmOutPeople::bbtnCSVClick()
{
    CollectRows();
    // Gets whether there are rows to write, and a callback that writes the file name the user
    // picks.
    peoplekit::CsvOutput(this, !aryPrn.isEmpty(), nedtFr, m_spec.csvName, m_spec.csvFilter,
                         [this](const QString &fn) { return WriteCsv(fn); });
}

void TFrmOutPeople::bbtnPrintClick()
{
    CollectRows();
    // Returns false when the user declines, or presumably when there are no rows, and nothing is
    // drawn.
    if (!peoplekit::ConfirmPrint(this, !aryPrn.isEmpty(), nedtFr))
        return;
    // Taken once before drawing, so every page footer shows the same time.
    sdate = GetServerNow();
    PrintList();
}

// Page units run across from x 150 to 2800. The title is at y 200, the conditions at 210, the
// caption rows from 300 to 420 and the footer at y 2000.
void TFrmOutPeople::PrintPageHeader(TplPrev &prev, int page)
{
    const people::TPeopleOutFilter f = filter();
    prev.FontName(kFont);
    prev.FontSize(14);
    prev.TextOutCB(1450, 200, m_spec.listTitle);
    prev.FontSize(12);
    QString cond = QStringLiteral("条件：");
    if (f.codeFrom != 0 || f.codeTo != 0)
        cond += m_spec.codeCond + QString::number(f.codeFrom) + QStringLiteral(" ～ ") + QString::number(f.codeTo);
    const struct {
        const char *label;
        QString text;
    } texts[] = {{"　　氏名：", f.kana}, {"　　住所：", f.adr}, {"　　〒：", f.post}, {"　　TEL：", f.tel}};
    for (const auto &t : texts)
        if (!TrimFilterText(t.text).isEmpty())
            cond += QString::fromUtf8(t.label) + TrimFilterText(t.text);
    prev.TextRectFitLT(150, 2800, 210, 210, cond);
    prev.LineWidth(2);
    prev.LineStyle(lsSolid);
    // A double rule at 420 and 425 closes the captions; the first row starts at 425.
    prev.Line(150, 2800, 420, 420);
    prev.Line(150, 2800, 425, 425);
    prev.FontSize(9);
    const struct {
        int x1, x2;
        QString t;
    } first[] = {{150, 300, m_spec.codeHeader},         {340, 600, QStringLiteral("氏名")},
                 {710, 950, QStringLiteral("カナ")},     {1050, 1150, QStringLiteral("性別")},
                 {1150, 1500, QStringLiteral("生年月日")}, {1500, 1700, QStringLiteral("ＴＥＬ")},
                 {1770, 2000, QStringLiteral("携帯")},    {2040, 2300, QStringLiteral("ＦＡＸ")},
                 {2310, 2800, QStringLiteral("ＭＡＩＬ")}},
      second[] = {{150, 300, QStringLiteral("郵便番号")}, {340, 1250, QStringLiteral("住所")},
                  {1500, 2800, QStringLiteral("備考")}};
    // The first caption row spans 300–360 and the second 360–420; their x ranges match the row
    // columns in drawPages.
    for (const auto &t : first)
        prev.TextRectLC(t.x1, t.x2, 300, 360, t.t);
    for (const auto &t : second)
        prev.TextRectLC(t.x1, t.x2, 360, 420, t.t);
    TPageFooterLayout foot;
    foot.xLeft = 150;
    foot.xRight = 2800;
    foot.y = 2000;
    PrintPageFooter(prev, FormatPrintTime(sdate), page, foot);
}

void TFrmOutPeople::PrintList()
{
    // The preview calls drawPages to lay out the pages on A4 landscape.
    peoplekit::PreviewA4List(m_spec.previewTitle, poLandscape, [this](TplPrev &prev) { drawPages(prev); });
}

// Rows are 135 units high from y 425, and 11 fit on a page: the 11th ends at 425 + 11 × 135 =
// 1910, above the footer at 2000.
void TFrmOutPeople::drawPages(TplPrev &prev)
{
    int page = 1;
    PrintPageHeader(prev, page);
    int n = 0;
    int bottom = 425;
    for (const people::TPeopleOutRow &r : aryPrn) {
        // The break comes before the 12th row is drawn, so exactly 11 rows leave no empty trailing
        // page.
        if (n == 11) {
            prev.NewPage();
            PrintPageHeader(prev, ++page);
            n = 0;
        }
        // For example, n = 3 gives top 830: the first line runs 840–890, the second 890–955, and
        // the dotted rule sits at 965.
        const int top = 425 + n * 135;
        prev.FontName(kFont);
        prev.FontSize(10);
        // Columns without rules: each text narrowed to end a gap before the next.
        constexpr int gap = 10;
        prev.TextRectFitRB(150, 290, top + 10, top + 60, r.code);
        // May lower the font size for a long name, which is why the size goes back to 10 after the
        // name.
        peoplekit::ShrinkToFit(prev, r.name, 350, 10, 5);
        prev.TextRectFitLB(340, 690, top + 10, top + 60, r.name);
        prev.FontSize(10);
        prev.TextRectFitLB(710, 1050 - gap, top + 10, top + 60, r.kana);
        prev.TextRectFitLB(1050, 1150 - gap, top + 10, top + 60, r.sex);
        prev.TextRectFitLB(1150, 1500 - gap, top + 10, top + 60, r.birth);
        prev.TextRectFitLB(1500, 1770 - gap, top + 10, top + 60, r.tel);
        prev.TextRectFitLB(1770, 2040 - gap, top + 10, top + 60, r.keitai);
        prev.TextRectFitLB(2040, 2310 - gap, top + 10, top + 60, r.fax);
        prev.TextRectFitLB(2310, 2800, top + 10, top + 60, r.mail);
        prev.TextRectFitLC(150, 340 - gap, top + 60, top + 125, r.post);
        prev.TextRectFitLC(340, 1500 - gap, top + 60, top + 125, r.adr1 + r.adr2);
        prev.TextRectFitLC(1500, 2800, top + 60, top + 125, r.biko);
        // Kept so the closing rule after the loop falls under the last row; with no rows it stays
        // on the header rule at 425.
        bottom = top + 135;
        prev.LineWidth(1);
        prev.LineStyle(lsDot);
        prev.Line(150, 2800, bottom, bottom);
        ++n;
    }
    // A solid rule drawn over the last dotted one ends the list.
    prev.LineStyle(lsSolid);
    prev.Line(150, 2800, bottom, bottom);
}
