#include "FrmOutShokuU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "PeopleKit.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kRIV2 = QStringLiteral("RIV2");
const QString kFont = QStringLiteral("ＭＳ Ｐ明朝");
}

TFrmOutShoku::TFrmOutShoku(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmOutShoku"));
    setWindowTitle(QStringLiteral("職員情報　出力"));
    setTitle(QStringLiteral("職員情報　出力"));
    auto *root = new QVBoxLayout(pnlClient);
    root->addWidget(new QLabel(QStringLiteral("出力したい職員情報の条件を指定してください。"), pnlClient));
    auto *g = new QGridLayout;
    nedtCDFr = new TNumberEdit(pnlClient);
    nedtCDFr->setObjectName(QStringLiteral("nedtCDFr"));
    nedtCDTo = new TNumberEdit(pnlClient);
    nedtCDTo->setObjectName(QStringLiteral("nedtCDTo"));
    edtName = peoplekit::lineEdit(pnlClient, "edtName", 50);
    edtAdr = peoplekit::lineEdit(pnlClient, "edtAdr", 120);
    edtPost = peoplekit::lineEdit(pnlClient, "edtPost", 10);
    edtPost->setPlaceholderText(QStringLiteral("(XXX-XXXX)"));
    edtTEL = peoplekit::lineEdit(pnlClient, "edtTEL", 20);
    edtTEL->setPlaceholderText(QStringLiteral("(XXXX-XX-XXXX)"));
    rdgNarabi = new peoplekit::TRadioGroup(QStringLiteral("並び順"),
                                           {QStringLiteral("ＩＤ"), QStringLiteral("氏名"), QStringLiteral("住所"),
                                            QStringLiteral("郵便番号"), QStringLiteral("電話番号")},
                                           3, pnlClient);
    rdgNarabi->setObjectName(QStringLiteral("rdgNarabi"));
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("職員コード")), 0, 0);
    auto *cd = new QHBoxLayout;
    cd->addWidget(nedtCDFr);
    cd->addWidget(peoplekit::caption(pnlClient, QStringLiteral("～")));
    cd->addWidget(nedtCDTo);
    g->addLayout(cd, 0, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("職員かな")), 1, 0);
    g->addWidget(edtName, 1, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("住　　所")), 2, 0);
    g->addWidget(edtAdr, 2, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("郵便番号")), 3, 0);
    g->addWidget(edtPost, 3, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("TEL")), 4, 0);
    g->addWidget(edtTEL, 4, 1);
    g->addWidget(rdgNarabi, 5, 0, 1, 2);
    root->addLayout(g);
    auto *bl = new QHBoxLayout;
    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QString(), pnlClient);
    bbtnCSV = obase::bottomButton(QStringLiteral(" CSV出力"), "bbtnCSV", QString(), pnlClient);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), pnlClient);
    bl->addStretch(1);
    bl->addWidget(bbtnPrint);
    bl->addWidget(bbtnCSV);
    bl->addWidget(bbtnClose);
    root->addLayout(bl);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutShoku::bbtnPrintClick);
    connect(bbtnCSV, &QPushButton::clicked, this, &TFrmOutShoku::bbtnCSVClick);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 380);
}

void TFrmOutShoku::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        InitStaffOutput();
    }
}

void TFrmOutShoku::InitStaffOutput()
{
    nedtCDFr->setValue(0);
    nedtCDTo->setValue(0);
    edtName->clear();
    edtAdr->clear();
    edtPost->clear();
    edtTEL->clear();
    rdgNarabi->setItemIndex(0);
}

staffstore::TStaffOutFilter TFrmOutShoku::filter() const
{
    staffstore::TStaffOutFilter f;
    f.cdFrom = nedtCDFr->value();
    f.cdTo = nedtCDTo->value();
    f.kana = edtName->text();
    f.adr = edtAdr->text();
    f.post = edtPost->text();
    f.tel = edtTEL->text();
    f.order = rdgNarabi->itemIndex();
    return f;
}

void TFrmOutShoku::CollectStaffRows()
{
    aryPrn = staffstore::CollectStaffRows(dmMAIN->ADOCPOST, filter());
}

bool TFrmOutShoku::WriteCsv(const QString &fileName)
{
    return peoplekit::WriteCsvFile(this, fileName, staffstore::StaffCsvLines(aryPrn));
}

void TFrmOutShoku::bbtnCSVClick()
{
    CollectStaffRows();
    if (aryPrn.isEmpty()) {
        Ui::info(QStringLiteral("CSV出力対象データがありません。"), kRIV2, this);
        nedtCDFr->setFocus();
        return;
    }
    const QString fn = Ui::saveFileName(this, QString(), QStringLiteral("職員情報CSV.csv"),
                                        QStringLiteral("職員情報CSV (*.csv)"));
    if (fn.isEmpty())
        return;
    if (WriteCsv(fn))
        Ui::info(QStringLiteral("正常に出力しました。"), kRIV2, this);
}

void TFrmOutShoku::bbtnPrintClick()
{
    CollectStaffRows();
    if (aryPrn.isEmpty()) {
        Ui::info(QStringLiteral("印刷対象データがありません。"), kRIV2, this);
        nedtCDFr->setFocus();
        return;
    }
    if (!Ui::confirm(QStringLiteral("印刷します。\r\nよろしいですか？"), kRIV2, this))
        return;
    sdate = GetServerNow();
    PrintList();
}

void TFrmOutShoku::PrintPageHeader(TplPrev &prev, int page)
{
    const staffstore::TStaffOutFilter f = filter();
    prev.FontName(kFont);
    prev.FontSize(14);
    prev.TextOutCB(1450, 200, QStringLiteral(" 職 員 情 報 一 覧"));
    prev.FontSize(12);
    QString cond = QStringLiteral("条件：");
    if (f.cdFrom != 0 || f.cdTo != 0)
        cond += QStringLiteral("　　職員ＣＤ：") + QString::number(f.cdFrom) + QStringLiteral(" ～ ") + QString::number(f.cdTo);
    if (!f.kana.trimmed().isEmpty())
        cond += QStringLiteral("　　氏名：") + f.kana.trimmed();
    if (!f.adr.trimmed().isEmpty())
        cond += QStringLiteral("　　住所：") + f.adr.trimmed();
    if (!f.post.trimmed().isEmpty())
        cond += QStringLiteral("　　〒：") + f.post.trimmed();
    if (!f.tel.trimmed().isEmpty())
        cond += QStringLiteral("　　TEL：") + f.tel.trimmed();
    prev.TextOutLT(150, 210, cond);
    prev.LineWidth(2);
    prev.LineStyle(lsSolid);
    prev.Line(150, 2800, 420, 420);
    prev.Line(150, 2800, 425, 425);
    prev.FontSize(9);
    const struct {
        int x1, x2;
        const char *t;
    } first[] = {{150, 300, "職員ＣＤ"}, {340, 600, "氏名"},    {710, 950, "カナ"},
                 {1050, 1150, "性別"},   {1150, 1500, "生年月日"}, {1500, 1700, "ＴＥＬ"},
                 {1770, 2000, "携帯"},   {2040, 2300, "ＦＡＸ"},  {2310, 2800, "ＭＡＩＬ"}},
      second[] = {{150, 300, "郵便番号"}, {340, 1250, "住所"}, {1500, 2800, "備考"}};
    for (const auto &t : first)
        prev.TextRectLC(t.x1, t.x2, 300, 360, QString::fromUtf8(t.t));
    for (const auto &t : second)
        prev.TextRectLC(t.x1, t.x2, 360, 420, QString::fromUtf8(t.t));
    TPageFooterLayout foot;
    foot.xLeft = 150;
    foot.xRight = 2800;
    foot.y = 2000;
    PrintPageFooter(prev, FormatPrintTime(sdate), page, foot);
}

void TFrmOutShoku::PrintList()
{
    TplSetPrinter printer;
    printer.GetPrinterInfo();
    printer.SetPaperNumber(9);
    printer.SetOrientation(poLandscape);
    printer.CallSetting();
    TplPrev prev;
    prev.plSetPrinter = &printer;
    prev.Title = QStringLiteral("職員情報出力");
    {
        evalform::WaitCursor wait;
        prev.BeginDoc();
        int page = 1;
        PrintPageHeader(prev, page);
        int n = 0;
        int bottom = 425;
        for (const staffstore::TStaffOutRow &r : aryPrn) {
            if (n == 11) {
                prev.NewPage();
                PrintPageHeader(prev, ++page);
                n = 0;
            }
            const int top = 425 + n * 135;
            prev.FontName(kFont);
            prev.FontSize(10);
            prev.TextRectRB(150, 290, top + 10, top + 60, r.code);
            peoplekit::ShrinkToFit(prev, r.name, 350, 10, 5);
            prev.TextRectLB(340, 690, top + 10, top + 60, r.name);
            prev.FontSize(10);
            prev.TextRectLB(710, 1040, top + 10, top + 60, r.kana);
            prev.TextRectLB(1050, 1150, top + 10, top + 60, r.sex);
            prev.TextRectLB(1150, 1500, top + 10, top + 60, r.birth);
            prev.TextRectLB(1500, 1770, top + 10, top + 60, r.tel);
            prev.TextRectLB(1770, 2040, top + 10, top + 60, r.keitai);
            prev.TextRectLB(2040, 2310, top + 10, top + 60, r.fax);
            prev.TextRectLB(2310, 2800, top + 10, top + 60, r.mail);
            prev.TextRectLC(150, 300, top + 60, top + 125, r.post);
            prev.TextRectLC(340, 1500, top + 60, top + 125, r.adr1 + r.adr2);
            prev.TextRectLC(1500, 2800, top + 60, top + 125, r.biko);
            bottom = top + 135;
            prev.LineWidth(1);
            prev.LineStyle(lsDot);
            prev.Line(150, 2800, bottom, bottom);
            ++n;
        }
        prev.LineStyle(lsSolid);
        prev.Line(150, 2800, bottom, bottom);
        prev.EndDoc();
    }
    prev.ShowModal();
}
