/*
 * Builds a dialog that prints every user row through an A4 portrait preview or writes the rows as
 * CSV. Both buttons first reload the rows through userstore into aryPrn. They then hand the empty
 * check, confirmation and file choice to peoplekit helpers. Printing lays the rows out 40 to a
 * page, under a header that PrintPageHeader repeats on each page.
 */
#include "FrmOutUserU.h"

#include "CommonU.h"
#include "PeopleKit.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFont = QStringLiteral("ＭＳ Ｐ明朝");
}

TFrmOutUser::TFrmOutUser(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmOutUser"));
    setWindowTitle(QStringLiteral("ユーザ情報　出力"));
    setTitle(QStringLiteral("ユーザ情報　出力"));
    auto *root = new QVBoxLayout(pnlClient);
    root->addWidget(new QLabel(QStringLiteral("ユーザ情報を出力します。"), pnlClient));
    root->addStretch(1);
    // OutputButtons creates the three bottom buttons and fills the member pointers, which are
    // connected only after this call.
    root->addLayout(peoplekit::OutputButtons(this, pnlClient, bbtnPrint, bbtnCSV, bbtnClose));
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutUser::bbtnPrintClick);
    connect(bbtnCSV, &QPushButton::clicked, this, &TFrmOutUser::bbtnCSVClick);
    resize(420, 200);
}

void TFrmOutUser::CollectUserRows()
{
    aryPrn = userstore::CollectUserRows(dmMAIN->ADOCPOST);
}

bool TFrmOutUser::WriteCsv(const QString &fileName)
{
    return peoplekit::WriteCsvFile(this, fileName, userstore::UserCsvLines(aryPrn));
}

void TFrmOutUser::bbtnCSVClick()
{
    CollectUserRows();
    peoplekit::CsvOutput(this, !aryPrn.isEmpty(), bbtnPrint, QStringLiteral("ユーザ情報CSV.csv"),
                         QStringLiteral("ユーザ情報CSV (*.csv)"), [this](const QString &fn) { return WriteCsv(fn); });
}

void TFrmOutUser::bbtnPrintClick()
{
    CollectUserRows();
    if (!peoplekit::ConfirmPrint(this, !aryPrn.isEmpty(), bbtnPrint))
        return;
    // sdate is fixed before printing, so every page footer drawn by PrintPageHeader shows the same
    // time.
    sdate = GetServerNow();
    PrintList();
}

void TFrmOutUser::PrintPageHeader(TplPrev &prev, int page)
{
    prev.FontName(kFont);
    prev.FontSize(14);
    prev.TextOutCB(1050, 200, QStringLiteral(" ユ ー ザ 情 報 一 覧"));
    prev.LineWidth(1);
    prev.LineStyle(lsSolid);
    // Double rule at y 360 and 365 under the column titles; rows start at 365.
    prev.Line(140, 1950, 360, 360);
    prev.Line(140, 1950, 365, 365);
    prev.FontSize(9);
    prev.TextRectLC(150, 550, 300, 360, QStringLiteral("ユーザID"));
    prev.TextRectLC(575, 930, 300, 360, QStringLiteral("ユーザ名"));
    prev.TextRectLC(955, 1300, 300, 360, QStringLiteral("ユーザかな名"));
    prev.TextRectLC(1325, 1525, 300, 360, QStringLiteral("権限"));
    TPageFooterLayout foot;
    foot.xLeft = 200;
    foot.xRight = 1900;
    foot.y = 2850;
    PrintPageFooter(prev, FormatPrintTime(sdate), page, foot);
}

void TFrmOutUser::PrintList()
{
    peoplekit::PreviewA4List(QStringLiteral("ユーザ情報一覧"), poPortrait, [this](TplPrev &prev) {
        int page = 1;
        PrintPageHeader(prev, page);
        int line = 0;
        for (const userstore::TUserOutRow &r : aryPrn) {
            // Rows are 60 high. With 40 rows per page, the last row spans y 2705 to 2765, above
            // the footer at 2850.
            if (line == 40) {
                prev.NewPage();
                PrintPageHeader(prev, ++page);
                line = 0;
            }
            const int y = 365 + line * 60;
            prev.FontName(kFont);
            prev.FontSize(9);
            // Each column's text is narrowed to its column when still too wide.
            prev.TextRectFitLC(150, 550, y, y + 60, r.id);
            // 355 and 345 are the widths of the name and kana columns (930 - 575 and 1300 - 955).
            peoplekit::ShrinkToFit(prev, r.name, 355, 9, 5);
            prev.TextRectFitLC(575, 930, y, y + 60, r.name);
            peoplekit::ShrinkToFit(prev, r.kana, 345, 9, 5);
            prev.TextRectFitLC(955, 1300, y, y + 60, r.kana);
            // Size 9 is set again for the rank column after the name and kana shrinking.
            prev.FontSize(9);
            prev.TextRectFitLC(1325, 1525, y, y + 60, r.rank);
            prev.Line(140, 1950, y + 60, y + 60);
            ++line;
        }
    });
}
