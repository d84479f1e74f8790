/*
 * Moves the evaluations of a chosen date range back from the backup tables into working use; it
 * opens modally as main-menu item N11. The first show presets the two date pickers from the range
 * already moved. The run button hands two callbacks to pastdataform::execMove: CheckRestoreRange,
 * which refuses a reversed or empty range, and RestorePastEvaluations, which runs
 * pastdata::MoveEvaluationsBack through runMove, reporting each step in lblStep. The day buttons
 * only move or reset one picker each.
 */
#include "FrmRestoreDataU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainMenuU.h"
#include "PastDataFormKit.h"
#include "PastDataStore.h"
#include "ui/Ui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Main-menu item "過去データ復元".
RIV2_MAIN_MENU_SCREEN(N11, MainMenuModal<TFrmRestoreData>());

namespace {

// Title handed to execMove for the run's messages; the range warnings in CheckRestoreRange carry
// their own titles.
const QString kCaption = QStringLiteral("過去データ復元");

}  // namespace

TFrmRestoreData::TFrmRestoreData(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmRestoreData"));
    setTitle(QStringLiteral("過去データ復元処理"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(16, 12, 16, 8);
    root->setSpacing(10);

    auto *grid = new QGridLayout;
    dtpDteF = pastdataform::dayPicker(pnlClient, "dtpDteF");
    dtpDteT = pastdataform::dayPicker(pnlClient, "dtpDteT");
    const evalform::TDayButtons f = evalform::dayButtons(pnlClient);
    // One separate set of before/today/after buttons for each date; only the second set is given
    // object names here.
    const evalform::TDayButtons t = evalform::dayButtons(pnlClient);
    btnFBef = f.bef;
    btnFToday = f.today;
    btnFAft = f.aft;
    btnTBef = t.bef;
    btnTToday = t.today;
    btnTAft = t.aft;
    btnTBef->setObjectName(QStringLiteral("btnTBef"));
    btnTToday->setObjectName(QStringLiteral("btnTToday"));
    btnTAft->setObjectName(QStringLiteral("btnTAft"));
    sbHelp = pastdataform::helpButton(pnlClient);
    grid->addWidget(new QLabel(QStringLiteral("復旧期間"), pnlClient), 0, 0);
    grid->addWidget(dtpDteF, 0, 1);
    grid->addWidget(btnFBef, 0, 2);
    grid->addWidget(btnFToday, 0, 3);
    grid->addWidget(btnFAft, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("～"), pnlClient), 1, 0, Qt::AlignRight);
    grid->addWidget(dtpDteT, 1, 1);
    grid->addWidget(btnTBef, 1, 2);
    grid->addWidget(btnTToday, 1, 3);
    grid->addWidget(btnTAft, 1, 4);
    // Column 5 takes all spare width, pushing the help button in column 6 to the right edge.
    grid->setColumnStretch(5, 1);
    grid->addWidget(sbHelp, 0, 6);
    root->addLayout(grid);

    // notesAndExec fills lblStep and bbtnExec, so it has to come before the connect on bbtnExec
    // below.
    pastdataform::notesAndExec(this, root, QStringLiteral("指定日付範囲の評価入力を復旧します。"), lblStep, bbtnExec);

    connect(btnFBef, &QPushButton::clicked, this, &TFrmRestoreData::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmRestoreData::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmRestoreData::btnFAftClick);
    connect(btnTBef, &QPushButton::clicked, this, &TFrmRestoreData::btnTBefClick);
    connect(btnTToday, &QPushButton::clicked, this, &TFrmRestoreData::btnTTodayClick);
    connect(btnTAft, &QPushButton::clicked, this, &TFrmRestoreData::btnTAftClick);
    connect(sbHelp, &QToolButton::clicked, this, &TFrmRestoreData::sbHelpClick);
    connect(bbtnExec, &QPushButton::clicked, this, &TFrmRestoreData::bbtnExecClick);
    resize(560, 300);
}

void TFrmRestoreData::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmRestoreData::FormShow()
{
    // A database error while reading the moved range is shown instead of thrown, so the screen
    // still opens with whatever dates the pickers already hold.
    try {
        PresetRestoreRange();
    } catch (const db::DbError &e) {
        evalform::showFailure(e, this);
    }
}

void TFrmRestoreData::PresetRestoreRange()
{
    evalform::WaitCursor wait;
    const pastdata::TMovedRange r = pastdata::ReadMovedRange(dmMAIN->ADOCPOST);
    // With no moved data (r.any false), the range runs from 2000-01-01 to the server's current
    // date; otherwise it spans the first to the last moved day.
    dtpDteF->setDate(r.any ? r.first : QDate(2000, 1, 1));
    dtpDteT->setDate(r.any ? r.last : GetServerNow().date());
}

bool TFrmRestoreData::CheckRestoreRange()
{
    // Only a start after the end is refused; equal dates give a one-day range.
    if (dtpDteF->date() > dtpDteT->date()) {
        Ui::warn(QStringLiteral("復旧期間指定開始日が終了日より大きくなっています。"), QStringLiteral("退避データ復旧"), this);
        dtpDteF->setFocus();
        return false;
    }
    // Asks the database whether any moved evaluation lies in the range, so a restore with nothing
    // to move is refused before it starts.
    if (!pastdata::HasMovedEvaluationsBetween(dmMAIN->ADOCPOST, dtpDteF->date(), dtpDteT->date())) {
        Ui::warn(QStringLiteral("指定された期間の退避データはありません。"), QStringLiteral("過去データ復旧"), this);
        dtpDteF->setFocus();
        return false;
    }
    return true;
}

bool TFrmRestoreData::RestorePastEvaluations()
{
    // The dates are read from the pickers when the move runs, not when the lambda is made; runMove
    // supplies the connection and the step report, and its result is returned.
    return pastdataform::runMove(lblStep, [this](db::Connection &conn, const pastdata::TStepReport &report) {
        pastdata::MoveEvaluationsBack(conn, dtpDteF->date(), dtpDteT->date(), report);
    });
}

void TFrmRestoreData::bbtnExecClick()
{
    // execMove receives the check and the restore as callbacks, together with the success and
    // failure texts it shows.
    pastdataform::execMove(
        this, bbtnExec, kCaption, [this] { return CheckRestoreRange(); }, [this] { return RestorePastEvaluations(); },
        QStringLiteral("正常に復元しました。"), QStringLiteral("復元に失敗しました。"));
}

// Before and after buttons move their own picker by one day; the today buttons go through
// pastdataform::setToday.
void TFrmRestoreData::btnFBefClick() { pastdataform::stepDay(dtpDteF, -1); }
void TFrmRestoreData::btnFAftClick() { pastdataform::stepDay(dtpDteF, 1); }
void TFrmRestoreData::btnFTodayClick() { pastdataform::setToday(this, dtpDteF); }
void TFrmRestoreData::btnTBefClick() { pastdataform::stepDay(dtpDteT, -1); }
void TFrmRestoreData::btnTAftClick() { pastdataform::stepDay(dtpDteT, 1); }
void TFrmRestoreData::btnTTodayClick() { pastdataform::setToday(this, dtpDteT); }

void TFrmRestoreData::sbHelpClick()
{
    pastdataform::showHelp(
        this, QStringLiteral("過去データ復元処理説明"),
        QStringLiteral("過去データ退避処理で退避したデータを通常使用可能なデータとして戻します。\r\n"
                       "過去データ退避後に評価入力の集計が必要になった場合に使用します。\r\n"
                       "ＱＡＬ２が他で使用されていないことを確認後実行してください。またカスタマイズで入院情報連携などを行っている場合は本処理中は実行を停止してください。\r\n"
                       "本処理後はシステム設定画面から「データベース不要領域回収」を実行してください。"));
}
