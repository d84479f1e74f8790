/*
 * Two period-based oral-intake outputs share one base dialog, which sets up a portrait printer and
 * a default period taken from the server's date. The case-list dialog collects rows into recOut
 * and either prints them or writes them as CSV. The rate dialog counts categories into FaryFld and
 * prints a single sheet. Every output runs through RunOutput: the collecting step comes first, and
 * the output follows only when that step answers true.
 */
#include "FrmOutOpt3U.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "IntakePrintU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"

#include <QPushButton>

namespace {
const QString kRIV2 = QStringLiteral("RIV2");
}

TFrmOutOpt3::TFrmOutOpt3(QWidget *owner, const QString &title, const QString &explanation)
    : TFrmReportDlg(owner, title, explanation)
{
    buildPeriod();
    buildButtons();
}

void TFrmOutOpt3::InitIntakeOutputPeriod()
{
    SetUpPrinter(poPortrait);
    QDate from, to;
    // Any dates left from before are replaced by the default period, which the store derives from
    // the server's today.
    ksk::IntakeDefaultPeriod(ServerToday(), from, to);
    dtpFDte->setDate(from);
    dtpTDte->setDate(to);
    dtpFDte->setFocus();
}

// ------------------------------------------------------------ case list

TFrmOutOpt3SR::TFrmOutOpt3SR(QWidget *owner)
    : TFrmOutOpt3(owner, QStringLiteral("経口摂取回復率の算出に係る症例一覧"),
                  QStringLiteral("指定した期間の経口摂取回復率の算出に係る症例一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutOpt3SR"));
    resize(560, 300);
}

void TFrmOutOpt3SR::CollectIntakeCases()
{
    db::Query q(dmMAIN->ADOCPOST);
    // The query is local to this call, and the collected rows are kept in recOut for the output
    // step.
    recOut = ksk::CollectIntakeCases(q, FromDate(), ToDate());
}

void TFrmOutOpt3SR::bbtnPrintClick()
{
    RunOutput(
        [this] {
            CollectIntakeCases();
            // Printing stops with a message on an empty list, but the CSV path below has no such
            // check, so an empty period still goes on to write the CSV.
            if (recOut.isEmpty()) {
                Ui::info(QStringLiteral("対象データはありませんでした。"), kRIV2, this);
                return false;
            }
            return true;
        },
        [this] {
            plPrev1.plSetPrinter = &plSetPrinter1;
            plPrev1.Title = QStringLiteral("経口摂取回復率の算出に係る症例一覧");
            rpt::PrintDocument(plPrev1, [this] { ksk::PrintIntakeCaseList(plPrev1, recOut); });
        });
}

void TFrmOutOpt3SR::bbtnCSVClick()
{
    RunOutput(
        [this] {
            CollectIntakeCases();
            return true;
        },
        [this] {
            // The period is passed again so the CSV lines can carry the dates they were collected
            // for.
            rpt::WriteCsvFile(this, QStringLiteral("経口摂取回復率症例一覧.csv"), QStringLiteral("退院患者一覧CSV (*.csv)|*.csv"),
                              ksk::IntakeCaseCsvLines(recOut, FromDate(), ToDate()), kRIV2);
        });
}

// ------------------------------------------------------------ rate sheet

TFrmOutOpt3KR::TFrmOutOpt3KR(QWidget *owner)
    : TFrmOutOpt3(owner, QStringLiteral("経口摂取回復率"), QStringLiteral("指定した期間の経口摂取回復率を印刷します。"))
{
    setObjectName(QStringLiteral("FrmOutOpt3KR"));
    bbtnCSV->hide();
    resize(560, 300);
}

void TFrmOutOpt3KR::bbtnPrintClick()
{
    // Only the rate sheet checks the entries and the date order itself before RunOutput. A start
    // date after the end date stops here, with focus back on the start date.
    if (!widgets::entriesRead({dtpFDte, dtpTDte}))
        return;
    if (FromDate() > ToDate()) {
        Ui::warn(QStringLiteral("開始日が終了日より大きくなっています。"), kRIV2, this);
        dtpFDte->setFocus();
        return;
    }
    RunOutput(
        [this] {
            db::Query q(dmMAIN->ADOCPOST);
            FaryFld = ksk::CountIntakeCategories(q, FromDate(), ToDate());
            return true;
        },
        [this] {
            const QString printTime = FormatPrintTime(GetServerNow());
            plPrev1.plSetPrinter = &plSetPrinter1;
            plPrev1.Title = QStringLiteral("経口摂取回復率");
            rpt::PrintDocument(plPrev1, [&] { ksk::PrintIntakeRecoveryRate(plPrev1, FaryFld, printTime); });
        });
}
