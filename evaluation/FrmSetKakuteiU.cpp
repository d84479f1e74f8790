/*
 * Lets the user pick and store the closing date. On first show the picker takes DTM1 from the
 * M_SYSTEM row with CODE 10, and keeps the local date when that row or its DTM1 is missing. The
 * day buttons move the picker by one day or set it to the server's date. 登録 writes the date inside
 * a transaction, inserting the row when the update changes none. The dialog closes as Accepted
 * only after a commit.
 */
#include "FrmSetKakuteiU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainMenuU.h"
#include "ui/Ui.h"
#include "widgets/DatePicker.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Main-menu button "確定処理".
RIV2_MAIN_MENU_SCREEN(bbtn06, MainMenuModal<TFrmSetKakutei>());

TFrmSetKakutei::TFrmSetKakutei(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmSetKakutei"));
    setWindowTitle(QStringLiteral("確定処理"));
    setTitle(QStringLiteral("確定処理"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(12, 12, 12, 0);
    lblExplain = new QLabel(QStringLiteral("この処理により、ここで指定した日付以前の入力・修正を行えないようにします。"), pnlClient);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    lblExplain->setWordWrap(true);
    root->addWidget(lblExplain);

    auto *row = new QHBoxLayout;
    lblDte = new QLabel(QStringLiteral("確定日付"), pnlClient);
    lblDte->setObjectName(QStringLiteral("lblDte"));
    dtpDte = new TDatePicker(QDate::currentDate(), pnlClient);
    dtpDte->setObjectName(QStringLiteral("dtpDte"));
    dtpDte->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    const evalform::TDayButtons days = evalform::dayButtons(pnlClient);
    btnFBef = days.bef;
    btnFToday = days.today;
    btnFAft = days.aft;
    row->addWidget(lblDte);
    row->addWidget(dtpDte, 1);
    row->addWidget(btnFBef);
    row->addWidget(btnFToday);
    row->addWidget(btnFAft);
    root->addLayout(row);
    root->addStretch(1);

    QFrame *bottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, root, bottom);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　登　録"), "bbtnUpdate", QString(), bottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), bottom);
    bl->addWidget(bbtnUpdate);
    bl->addWidget(bbtnClose);

    connect(btnFBef, &QPushButton::clicked, this, &TFrmSetKakutei::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmSetKakutei::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmSetKakutei::btnFAftClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmSetKakutei::bbtnUpdateClick);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmSetKakutei::bbtnCloseClick);
    resize(460, 220);
}

void TFrmSetKakutei::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // The stored date is read on the first show only, so a later show does not reset a date the
    // user has already moved.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmSetKakutei::FormShow()
{
    try {
        LoadFinalisedDate();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), QStringLiteral("RIV2"), this);
    }
}

void TFrmSetKakutei::LoadFinalisedDate()
{
    db::Query ADOQ(dmMAIN->ADOCPOST);
    ADOQ.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10"));
    const db::Dataset &d = ADOQ.open();
    if (!d.isEmpty() && !d.isNull(QStringLiteral("DTM1")))
        dtpDte->setDate(d.asDateTime(QStringLiteral("DTM1")).date());
}

void TFrmSetKakutei::btnFBefClick()
{
    dtpDte->setDate(dtpDte->date().addDays(-1));
}

void TFrmSetKakutei::btnFAftClick()
{
    dtpDte->setDate(dtpDte->date().addDays(1));
}

void TFrmSetKakutei::btnFTodayClick()
{
    try {
        // The date comes from the server, not the local clock; if reading it fails, the picker
        // keeps its current date.
        dtpDte->setDate(GetServerNow().date());
    } catch (const db::DbError &e) {
        Ui::error(e.text(), QStringLiteral("RIV2"), this);
    }
}

void TFrmSetKakutei::bbtnUpdateClick()
{
    if (!Ui::confirm(QStringLiteral("確定日更新してよろしいですか？"), QStringLiteral("RIV2"), this))
        return;
    db::Connection &conn = dmMAIN->ADOCPOST;
    // Another screen's open transaction would take the date with it on a
    // rollback, and a failure here would undo that screen's work.
    if (conn.inTransaction()) {
        Ui::warn(QStringLiteral("他の処理で使用中のため確定日を更新できません。"), QStringLiteral("RIV2"), this);
        return;
    }
    // The date goes to the server as yyyy-MM-dd text, and TO_TIMESTAMP turns it back into the
    // start of that day.
    const QString dte = dtpDte->date().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        db::TransactionGuard tx(conn);
        db::Query ADOQ(conn);
        ADOQ.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = TO_TIMESTAMP(:DTM1,'YYYY-MM-DD') WHERE \"CODE\" = 10"));
        ADOQ.setStr(QStringLiteral("DTM1"), dte, 10);
        // execSql gives the number of changed rows, so 0 means no CODE 10 row exists yet.
        if (ADOQ.execSql() == 0) {
            // Without the row nothing would be closed by the chosen date.
            ADOQ.clear();
            ADOQ.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\", \"NUM2\", \"DBL1\", \"DBL2\", \"STR1\", \"DTM1\")"));
            ADOQ.add(QStringLiteral(" VALUES (10, 0, 0, 0, 0, :STR1, TO_TIMESTAMP(:DTM1,'YYYY-MM-DD'))"));
            // The inserted row has zeros in its numeric columns and a fixed label in STR1; this
            // dialog reads back only DTM1.
            ADOQ.setStr(QStringLiteral("STR1"), QStringLiteral("確定日付"), 255);
            ADOQ.setStr(QStringLiteral("DTM1"), dte, 10);
            ADOQ.execSql();
        }
        tx.commit();
    } catch (const std::exception &) {
        conn.rollbackQuietly();
        Ui::warn(QStringLiteral("登録に失敗しました。"), QStringLiteral("RIV2"), this);
        return;
    }
    // Only this path returns Accepted; 閉じる leaves through close().
    done(QDialog::Accepted);
}

void TFrmSetKakutei::bbtnCloseClick()
{
    close();
}
