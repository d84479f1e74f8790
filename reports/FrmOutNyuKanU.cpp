/*
 * Builds the 入院患者一覧 dialog for a single date, with ward and department lists and three option
 * boxes. A CSV or print click loads the rows for Conditions() into aryPrn under the hourglass, and
 * only if any came back writes or prints them. No date check runs before loading. The click
 * handlers keep the two exclusion boxes from being set together.
 */
#include "FrmOutNyuKanU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("入院患者一覧");
}

RIV2_MAIN_MENU_SCREEN(bbtn09, MainMenuModal<TFrmOutNyuKan>());

TFrmOutNyuKan::TFrmOutNyuKan(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した日付と条件で入院患者一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutNyuKan"));
    buildDate();
    buildWardDept();
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者除外対象期間は出力しない場合はチェック"), false);
    cbJogaiOnly = buildCheck("cbJogaiOnly", QStringLiteral("評価集計除外患者除外対象期間のみ出力する場合はチェック"), false);
    cbNyu = buildCheck("cbNyu", QStringLiteral("対象日付に入院した患者のみ出力する場合はチェック"), false);
    buildButtons();
    // clicked fires only on user clicks, so the setChecked calls inside the handlers do not set
    // each other off.
    connect(cbJogai, &QCheckBox::clicked, this, &TFrmOutNyuKan::cbJogaiClick);
    connect(cbJogaiOnly, &QCheckBox::clicked, this, &TFrmOutNyuKan::cbJogaiOnlyClick);
    connect(cbNyu, &QCheckBox::clicked, this, &TFrmOutNyuKan::cbJogaiOnlyClick);
    resize(640, 380);
}

void TFrmOutNyuKan::FormShow() { InitConditions(); }

void TFrmOutNyuKan::InitConditions()
{
    FillDeptCombo();
    FillWardCombo();
    SetToday();
}

void TFrmOutNyuKan::cbJogaiClick()
{
    // Leaving out the excluded patients and showing only them cannot both hold, so ticking one
    // clears the other.
    if (cbJogai->isChecked())
        cbJogaiOnly->setChecked(false);
}

void TFrmOutNyuKan::cbJogaiOnlyClick()
{
    if (cbJogaiOnly->isChecked())
        cbJogai->setChecked(false);
}

TNyuKanCond TFrmOutNyuKan::Conditions() const
{
    TNyuKanCond c;
    c.day = FromDate();
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.jogai = cbJogai->isChecked();
    c.jogaiOnly = cbJogaiOnly->isChecked();
    c.nyu = cbNyu->isChecked();
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutNyuKan::LoadInpatients()
{
    // Every load replaces aryPrn, so an empty result leaves nothing behind from an earlier run.
    aryPrn = ::LoadInpatients(*ADOQ, Conditions());
    if (aryPrn.isEmpty()) {
        Ui::info(QStringLiteral("該当患者は存在しませんでした。"), kCaption, this);
        return false;
    }
    return true;
}

void TFrmOutNyuKan::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("入院患者一覧.csv"), QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"),
                      InpatientCsvLines(aryPrn, Conditions()), kCaption);
}

void TFrmOutNyuKan::PrintList()
{
    // The printer is set landscape here, on each print, because InitConditions does not set it.
    SetUpPrinter(poLandscape);
    const TNyuKanCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kCaption;
    rpt::PrintDocument(plPrev1, [&] { DrawInpatientList(plPrev1, aryPrn, c, printTime); });
}

void TFrmOutNyuKan::bbtnCSVClick()
{
    RunOutput([this] { return LoadInpatients(); }, [this] { WriteCsv(); });
}

void TFrmOutNyuKan::bbtnPrintClick()
{
    RunOutput([this] { return LoadInpatients(); }, [this] { PrintList(); });
}
