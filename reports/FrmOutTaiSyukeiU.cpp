/*
 * Builds the 退院先集計表 dialog on the shared discharge conditions, with a default period from
 * DestinationDefaultPeriod. A click checks the destination period, which also yields the master
 * version at its start. That version's start day goes to the loader. The loader's result leads
 * either to success or to one of two warnings before the CSV or pages are produced from aryPrn.
 */
#include "FrmOutTaiSyukeiU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

namespace {
const QString kCaption = QStringLiteral("退院先集計表");
}

RIV2_MAIN_MENU_SCREEN(bbtn16, MainMenuModal<TFrmOutTaiSyukei>());

TFrmOutTaiSyukei::TFrmOutTaiSyukei(QWidget *owner)
    : TFrmOutTaiBase(owner, kCaption, QStringLiteral("指定した期間と条件で退院先集計表を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutTaiSyukei"));
    buildNote();
    buildButtons();
    resize(680, 400);
}

void TFrmOutTaiSyukei::FormShow() { InitConditions(); }

void TFrmOutTaiSyukei::InitConditions()
{
    InitCommon();
    QDate from, to;
    // The default period is worked out from the server's date, not the local clock.
    DestinationDefaultPeriod(ServerToday(), from, to);
    dtpFDte->setDate(from);
    dtpTDte->setDate(to);
    dtpFDte->setFocus();
}

bool TFrmOutTaiSyukei::LoadDestinationCounts()
{
    rpt::TMasterPeriod version;
    if (!CheckPeriod(&version))
        return false;
    // The start day of the version found by CheckPeriod is passed to the loader along with the
    // conditions.
    switch (::LoadDestinationCounts(*ADOQ, Conditions(), rpt::DayText(version.from), aryPrn)) {
    case TTaiSyukeiLoad::Loaded:
        return true;
    case TTaiSyukeiLoad::NoDestinations:
        Ui::warn(QStringLiteral("退院先未登録エラー。"), kCaption, this);
        return false;
    case TTaiSyukeiLoad::UnknownCode:
        Ui::warn(QStringLiteral("退院先未登録コードエラー。"), kCaption, this);
        return false;
    }
    // Reached only for a result outside the three handled cases, and treated as a failed load.
    return false;
}

void TFrmOutTaiSyukei::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("退院先集計.csv"), QStringLiteral("退院先集計表CSV (*.csv)|*.csv"),
                      DestinationCsvLines(aryPrn, Conditions()), QStringLiteral("RIV2"));
}

void TFrmOutTaiSyukei::PrintSummary()
{
    const TTaiCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("退院先集計");
    rpt::PrintDocument(plPrev1, [&] { DrawDestinationSummary(plPrev1, aryPrn, c, printTime); });
}

void TFrmOutTaiSyukei::bbtnCSVClick()
{
    RunOutput([this] { return LoadDestinationCounts(); }, [this] { WriteCsv(); });
}

void TFrmOutTaiSyukei::bbtnPrintClick()
{
    RunOutput([this] { return LoadDestinationCounts(); }, [this] { PrintSummary(); });
}
