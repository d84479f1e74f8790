/*
 * Screen that moves evaluation entries up to a chosen cut-off day into the storage area. On first
 * show it reads the last move's run day and cut-off, and proposes December 31 three years before
 * the server's current year. Execution goes through pastdataform::execMove, which gets
 * CheckMoveAllowed as the check, MovePastEvaluations as the work, and the success and failure
 * texts. The work calls pastdata::MoveEvaluationsOut on the connection runMove provides, reporting
 * its steps in lblStep. The day buttons step the picker or set it to today.
 */
#include "FrmBackDataU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainMenuU.h"
#include "PastDataFormKit.h"
#include "PastDataStore.h"
#include "ui/Ui.h"
#include "widgets/WakuLabel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Main-menu item "過去データ退避".
RIV2_MAIN_MENU_SCREEN(N10, MainMenuModal<TFrmBackData>());

namespace {

// The caption of this screen's warnings and of the messages execMove shows.
const QString kCaption = QStringLiteral("過去データ退避");

QString dayText(const QDate &d)
{
    // An invalid date gives an empty text, so a missing value shows as a blank label.
    return d.isValid() ? d.toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

}  // namespace

TFrmBackData::TFrmBackData(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmBackData"));
    setTitle(QStringLiteral("過去データ退避処理"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(16, 12, 16, 8);
    root->setSpacing(10);

    auto *last = new QGridLayout;
    lblZJDte = new TWakuLabel(QString(), pnlClient);
    lblZJDte->setObjectName(QStringLiteral("lblZJDte"));
    lblZDte = new TWakuLabel(QString(), pnlClient);
    lblZDte->setObjectName(QStringLiteral("lblZDte"));
    for (TWakuLabel *l : {lblZJDte, lblZDte}) {
        l->setMinimumWidth(150);
        l->setAlignment(Qt::AlignCenter);
    }
    last->addWidget(new QLabel(QStringLiteral("前回実行日"), pnlClient), 0, 0);
    last->addWidget(lblZJDte, 0, 1);
    last->addWidget(new QLabel(QStringLiteral("前回退避日付"), pnlClient), 1, 0);
    last->addWidget(lblZDte, 1, 1);
    last->setColumnStretch(2, 1);
    root->addLayout(last);

    auto *row = new QHBoxLayout;
    dtpDte = pastdataform::dayPicker(pnlClient, "dtpDte");
    const evalform::TDayButtons days = evalform::dayButtons(pnlClient);
    btnFBef = days.bef;
    btnFToday = days.today;
    btnFAft = days.aft;
    sbHelp = pastdataform::helpButton(pnlClient);
    row->addWidget(new QLabel(QStringLiteral("退避日付"), pnlClient));
    row->addWidget(dtpDte);
    row->addWidget(btnFBef);
    row->addWidget(btnFToday);
    row->addWidget(btnFAft);
    row->addStretch(1);
    row->addWidget(sbHelp);
    root->addLayout(row);

    // bbtnExec is connected below, so this call must set it, together with lblStep.
    pastdataform::notesAndExec(this, root, QStringLiteral("指定退避日付以前の評価入力を退避領域に移動します。"), lblStep, bbtnExec);

    connect(btnFBef, &QPushButton::clicked, this, &TFrmBackData::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmBackData::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmBackData::btnFAftClick);
    connect(sbHelp, &QToolButton::clicked, this, &TFrmBackData::sbHelpClick);
    connect(bbtnExec, &QPushButton::clicked, this, &TFrmBackData::bbtnExecClick);
    resize(560, 330);
}

void TFrmBackData::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // m_shown makes FormShow run on the first show only, so showing the screen again keeps the
    // date the user picked.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmBackData::FormShow()
{
    try {
        ShowLastMove();
    } catch (const db::DbError &e) {
        evalform::showFailure(e, this);
    }
}

void TFrmBackData::ShowLastMove()
{
    evalform::WaitCursor wait;
    const pastdata::TLastMove last = pastdata::ReadLastMove(dmMAIN->ADOCPOST);
    // When no earlier move is found, both labels stay blank.
    lblZJDte->setText(last.found ? dayText(last.runDay) : QString());
    lblZDte->setText(last.found ? dayText(last.cutOff) : QString());
    // Default cut-off: December 31 of the server's year minus three. With server year Y, that is
    // Y−3-12-31.
    dtpDte->setDate(QDate(GetServerNow().date().year() - 3, 12, 31));
    dtpDte->setFocus();
}

bool TFrmBackData::CheckMoveAllowed()
{
    const QDate cutOff = dtpDte->date();
    // Any day from January 1 of the server's current year on is refused; the latest cut-off
    // accepted is December 31 of the previous year.
    if (cutOff >= QDate(GetServerNow().date().year(), 1, 1)) {
        Ui::warn(QStringLiteral("当年のデータは退避できません。"), kCaption, this);
        dtpDte->setFocus();
        return false;
    }
    // Also refused when HasCurrentEvaluationAfter finds nothing for this cut-off; the warning says
    // that moving is not needed then.
    if (!pastdata::HasCurrentEvaluationAfter(dmMAIN->ADOCPOST, cutOff)) {
        Ui::warn(QStringLiteral("退避後の評価データが０件です。退避の必要はありません。"), kCaption, this);
        dtpDte->setFocus();
        return false;
    }
    return true;
}

bool TFrmBackData::MovePastEvaluations()
{
    // The picker's date and the server's day are both read inside the work, at the moment the move
    // runs.
    return pastdataform::runMove(lblStep, [this](db::Connection &conn, const pastdata::TStepReport &report) {
        const QDate runDay = GetServerNow().date();
        pastdata::MoveEvaluationsOut(conn, dtpDte->date(), runDay, report);
    });
}

void TFrmBackData::bbtnExecClick()
{
    // The check runs before the work; a refused check keeps the screen as it is, with the focus
    // back on the picker.
    pastdataform::execMove(
        this, bbtnExec, kCaption, [this] { return CheckMoveAllowed(); }, [this] { return MovePastEvaluations(); },
        QStringLiteral("正常に退避しました。"), QStringLiteral("退避に失敗しました。再処理が必要です。"));
}

// Each button moves the picker by one day, back or forward.
void TFrmBackData::btnFBefClick() { pastdataform::stepDay(dtpDte, -1); }
void TFrmBackData::btnFAftClick() { pastdataform::stepDay(dtpDte, 1); }
void TFrmBackData::btnFTodayClick() { pastdataform::setToday(this, dtpDte); }

void TFrmBackData::sbHelpClick()
{
    // The help text warns to stop other use and integration jobs during the move, and to reclaim
    // database space afterwards.
    pastdataform::showHelp(
        this, QStringLiteral("過去データ退避処理説明"),
        QStringLiteral("過去の評価入力等の情報を退避領域に移動することで日常業務のレスポンスを改善します。\r\n"
                       "評価の集計一覧などで、退避した情報を再度使用したい場合は過去データ復旧処理で復旧を行えば戻すことができます。\r\n"
                       "ＱＡＬ２が他で使用されていないことを確認後実行してください。またカスタマイズで入院情報連携などを行っている場合は本処理中は実行を停止してください。\r\n"
                       "本処理後はシステム設定画面から「データベース不要領域回収」を実行してください。"));
}
