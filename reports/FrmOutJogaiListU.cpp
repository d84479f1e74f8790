/*
 * Lists the patients with exclusion settings over a period, by ward and department, as CSV or on
 * paper. The dialog is opened from the exclusion screen through a function this file stores during
 * static initialisation. Each button checks the period with no kind-specific master, then
 * RunOutput loads the rows into aryPrn and writes or prints them only when the load returns true.
 */
#include "FrmOutJogaiListU.h"

#include "CommonU.h"
#include "FrmMntJogaiU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

namespace {

const QString kCaption = QStringLiteral("評価集計除外患者出力");

// The exclusion screen's button "除外者出力" opens the list.
const bool kLinked = [] {
    // Runs once during static initialisation, storing a function that opens this dialog modally on
    // the stack under the given owner and destroys it on return; kLinked exists only to force this
    // run.
    MntJogaiLinks().OutJogaiList = [](QWidget *owner) {
        TFrmOutJogaiList f(owner);
        Ui::execModal(&f);
    };
    return true;
}();

}  // namespace

TFrmOutJogaiList::TFrmOutJogaiList(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した条件で除外設定した患者一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutJogaiList"));
    buildPeriod();
    buildWardDept();
    buildButtons();
    resize(640, 320);
}

void TFrmOutJogaiList::FormShow() { InitConditions(); }

void TFrmOutJogaiList::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    // Both dates start at the server's today, a one-day period.
    const QDate today = ServerToday();
    dtpFDte->setDate(today);
    dtpTDte->setDate(today);
    dtpFDte->setFocus();
}

TNyuKanCond TFrmOutJogaiList::Conditions() const
{
    TNyuKanCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutJogaiList::CheckPeriod()
{
    return rpt::CheckReportPeriod(*ADOQ, FromDate(), ToDate(), rpt::TPeriodMaster::None, 0, kCaption, QString(),
                                  [this] { dtpFDte->setFocus(); }, this);
}

bool TFrmOutJogaiList::LoadExcludedPatients()
{
    aryPrn = ::LoadExcludedPatients(*ADOQ, Conditions());
    // An empty list is reported here and returns false, so no output step runs on an empty result.
    if (aryPrn.isEmpty()) {
        Ui::info(QStringLiteral("該当患者は存在しませんでした。"), kCaption, this);
        return false;
    }
    return true;
}

void TFrmOutJogaiList::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("評価集計除外患者一覧.csv"),
                      QStringLiteral("評価集計除外患者一覧CSV (*.csv)|*.csv"), ExcludedCsvLines(aryPrn, Conditions()),
                      QStringLiteral("評価集計除外患者一覧"));
}

void TFrmOutJogaiList::PrintList()
{
    const TNyuKanCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kCaption;
    rpt::PrintDocument(plPrev1, [&] { DrawExcludedList(plPrev1, aryPrn, c, printTime); });
}

void TFrmOutJogaiList::bbtnCSVClick()
{
    if (CheckPeriod())
        RunOutput([this] { return LoadExcludedPatients(); }, [this] { WriteCsv(); });
}

void TFrmOutJogaiList::bbtnPrintClick()
{
    if (CheckPeriod())
        RunOutput([this] { return LoadExcludedPatients(); }, [this] { PrintList(); });
}
