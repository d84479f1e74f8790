/*
 * Runs the login. At the first show it opens the database connection, decides whether the last
 * user ID is offered again, and makes sure a control row and the option tables exist; a failure
 * there marks the dialog for termination and rejects it. Button1Click looks up the current version
 * of the typed user in M_USER, compares the ID exactly and checks the password. On success it
 * rehashes a plain stored password and only then replaces the global user settings. Each refusal
 * clears the password, and a refusal on the third press or later rejects the dialog.
 */
#include "FrmLoginU.h"

#include "CommonU.h"
#include "FrmDBSettingU.h"
#include "OptionTablesU.h"
#include "PasswordHash.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// The settings section that holds the last user, the password and the source.
const QString kSection = QStringLiteral("QALDB");

// The current, undeleted version of a user.
void prepareUserQuery(db::Query &q, const QString &userId)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_USER\""));
    q.add(QStringLiteral(" WHERE \"USERID\" = :USERID"));
    q.add(QStringLiteral("   AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    // The width of 24 matches kUserFieldWidth below.
    q.setStr(QStringLiteral("USERID"), userId, 24);
}
}  // namespace

// Borrows gadoqCommon when it exists; otherwise it uses a query of its own on the main connection,
// freed at return. The reset to 0 gives 0 to a user whose row, SHOCD column or value is missing.
void LoadLoginStaffCode()
{
    std::unique_ptr<db::Query> own;
    if (!gadoqCommon)
        own = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    db::Query &q = gadoqCommon ? *gadoqCommon : *own;
    prepareUserQuery(q, gstrUserID);
    q.open();
    gintUserShoCD = 0;
    if (!q.isEmpty() && q.data().hasField(QStringLiteral("SHOCD")) && !q.isNull(QStringLiteral("SHOCD")))
        gintUserShoCD = q.asInt(QStringLiteral("SHOCD"));
    q.close();
}

// The user master accepts IDs and passwords as wide as their columns; a
// narrower login field would lock such an account out.
static constexpr int kUserFieldWidth = 24;

TFrmLogin::TFrmLogin(QWidget *owner)
    : TFrmEntryDlg(owner, Layout{"FrmLogin", QStringLiteral(" ＱＡＬ2"), QColor(204, 255, 204), "edtUser",
                                 QStringLiteral("ユーザーID"), QStringLiteral("パスワード"), kUserFieldWidth, 160,
                                 QStringLiteral("ログイン"), true}),
      edtUser(edtFirst)
{
    connect(Button1, &QPushButton::clicked, this, &TFrmLogin::Button1Click);
    // Shares the main connection that OpenDatabaseAndPrepare opens.
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::showEvent(QShowEvent *e)
{
    TFrmEntryDlg::showEvent(e);
    // m_shown limits the database work to the first show.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
    QTimer::singleShot(0, this, &TFrmLogin::FormActivate);
}

void TFrmLogin::FormShow()
{
    if (!OpenDatabaseAndPrepare()) {
        // FblnTerminate stops FormActivate from moving the focus on a dialog that is closing.
        FblnTerminate = true;
        // Closing from inside the show would come before the modal loop runs.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void TFrmLogin::FormActivate()
{
    if (FblnTerminate)
        return;
    QCoreApplication::processEvents();
    if (!edtUser->text().isEmpty())
        edtPass->setFocus();
    else
        edtUser->setFocus();
}

bool TFrmLogin::OpenDatabaseAndPrepare()
{
    EnsureAppFolder();
    QCoreApplication::processEvents();
    db::Connection &cn = dmMAIN->ADOCPOST;
    try {
        // An open connection is reused; otherwise it is opened as user postgres with the stored
        // source and password.
        if (!cn.isOpen())
            cn.open(gstrDBSource, QStringLiteral("postgres"), gstrDBPass);

        ADOQ->clear();
        ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 40"));
        ADOQ->open();
        // Prefill unless M_SYSTEM CODE 40 holds NUM1 exactly 1; a missing row or a null value
        // means prefill.
        const bool prefill = ADOQ->isEmpty() || ADOQ->isNull(QStringLiteral("NUM1")) ||
                             ADOQ->asInt(QStringLiteral("NUM1")) != 1;
        ADOQ->close();

        QString lastUser;
        // Without a stored user the field stays as it is, and with prefill off any text is
        // cleared.
        if (!ReadIniStr(kSection, QStringLiteral("USER"), lastUser)) {
            edtUser->setFocus();
        } else if (prefill) {
            edtUser->setText(lastUser);
            edtPass->setFocus();
        } else {
            edtUser->clear();
            edtUser->setFocus();
        }

        // A control row that cannot be inserted warns without forgetting the source and password.
        if (!EnsureMonthlySelectRight()) {
            Ui::warn(QStringLiteral("初期情報登録に失敗しました。"), QStringLiteral("RIV2"), this);
            return false;
        }
        // A failing option table is turned into an exception, so it takes the catch path that
        // forgets the source and password.
        if (!EnsureRoomDetailTable() || !EnsureSummaryTable() || !EnsureIdToSnoTable())
            throw std::runtime_error("option tables");
        return true;
    } catch (const std::exception &) {
        if (cn.isOpen())
            cn.rollbackQuietly();
        // Forget the source and password so that the next start asks again.
        gstrDBPass.clear();
        gstrDBSource.clear();
        // Writing the empty values may itself throw; that is ignored, so the warning still shows.
        try {
            WriteIniStr(kSection, QStringLiteral("PASS"), QString());
            WriteIniStr(kSection, QStringLiteral("SOURCE"), QString());
        } catch (const std::exception &) {
        }
        Ui::warn(QStringLiteral("データベースに障害が発生しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
}

// Inserts the GRP 10, NO 14 row when it is missing. It returns false only when the insert fails;
// an error in the existence check propagates to OpenDatabaseAndPrepare's catch.
bool TFrmLogin::EnsureMonthlySelectRight()
{
    ADOQ->clear();
    ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 14"));
    ADOQ->open();  // a failure here is a database failure of the show
    const bool exists = !ADOQ->isEmpty();
    ADOQ->close();
    if (exists)
        return true;
    try {
        db::TransactionGuard tr(dmMAIN->ADOCPOST);
        ADOQ->clear();
        ADOQ->add(QStringLiteral("INSERT INTO \"RIV2\".\"M_BCTRL\" ("));
        ADOQ->add(QStringLiteral("  \"GRP\", \"NO\", \"KNAME\", \"RANK\""));
        ADOQ->add(QStringLiteral(" ) VALUES ("));
        ADOQ->add(QStringLiteral("  10, 14, '評価入力月別選択画面', 1)"));
        ADOQ->execSql();
        tr.commit();
        return true;
    } catch (const std::exception &) {
        dmMAIN->ADOCPOST.rollbackQuietly();
        return false;
    }
}

void TFrmLogin::Button1Click()
{
    // Counts every press, including presses that end in a database error, so failedAttempt's limit
    // counts presses rather than refusals alone.
    ++FintCnt;
    const QString id = TrimCtl(edtUser->text());
    const QString entry = TrimCtl(edtPass->text());
    try {
        prepareUserQuery(*ADOQ, id);
        ADOQ->open();
        if (ADOQ->isEmpty()) {
            ADOQ->close();
            Ui::plain(QStringLiteral("未登録ユーザーです。"), this);
            edtUser->setFocus();
            failedAttempt();
            return;
        }
        // A row whose trimmed stored ID is not exactly the typed ID is refused, with a hint about
        // letter case.
        if (TrimCtl(ADOQ->asStr(QStringLiteral("USERID"))) != id) {
            ADOQ->close();
            Ui::plain(QStringLiteral("ユーザーIDが違います。大文字小文字を確認してください。"), this);
            edtUser->setFocus();
            failedAttempt();
            return;
        }
        const QString stored = ADOQ->asStr(QStringLiteral("PASSW"));
        bool wasPlain = false;
        // A hashed stored value is checked as it is and a plain one after trimming; wasPlain, set
        // by verify, decides whether to rehash below.
        if (!pwhash::verify(entry, pwhash::isHash(stored) ? stored : TrimCtl(stored), &wasPlain)) {
            ADOQ->close();
            Ui::plain(QStringLiteral("パスワードが違います。"), this);
            edtPass->setFocus();
            failedAttempt();
            return;
        }
        const QString name = TrimCtl(ADOQ->asStr(QStringLiteral("USERNM")));
        // A null RANK gives rank 0.
        const int rank = ADOQ->isNull(QStringLiteral("RANK")) ? 0 : ADOQ->asInt(QStringLiteral("RANK"));
        const int rno = ADOQ->asInt(QStringLiteral("RNO"));
        ADOQ->close();
        if (wasPlain)
            RehashPassword(id, rno, stored, entry);

        // The previous user stays logged in unless everything below succeeds.
        const QString oldId = gstrUserID, oldNm = gstrUserNm;
        const int oldRank = gintUserRank, oldShoCD = gintUserShoCD;
        try {
            gstrUserID = id;
            gstrUserNm = name;
            gintUserRank = rank;
            // LoadLoginStaffCode reads gstrUserID, so the new ID must be set first.
            LoadLoginStaffCode();
            WriteIniStr(kSection, QStringLiteral("USER"), gstrUserID);
        } catch (...) {
            gstrUserID = oldId;
            gstrUserNm = oldNm;
            gintUserRank = oldRank;
            gintUserShoCD = oldShoCD;
            // The rethrow reaches the outer catch, which shows the error.
            throw;
        }
        accept();
    } catch (const std::exception &e) {
        // Not a failed attempt: the check itself could not run.
        ADOQ->close();
        Ui::error(QString::fromUtf8(e.what()), QStringLiteral("RIV2"), this);
    }
}

void TFrmLogin::RehashPassword(const QString &userId, int rno, const QString &oldStored, const QString &entry)
{
    // A failure leaves the old value for the next login; the login itself stands.
    try {
        db::TransactionGuard tr(dmMAIN->ADOCPOST);
        db::Query q(dmMAIN->ADOCPOST);
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"PASSW\" = :PASSW"));
        // The RNO and old PASSW conditions make the update change nothing if the row has changed
        // since it was read.
        q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"RNO\" = :RNO AND \"PASSW\" = :OLDPASSW"));
        q.setStr(QStringLiteral("PASSW"), pwhash::hash(entry));
        q.setStr(QStringLiteral("USERID"), userId, 24);
        q.setInt(QStringLiteral("RNO"), rno);
        q.setStr(QStringLiteral("OLDPASSW"), oldStored);
        q.execSql();
        tr.commit();
    } catch (const std::exception &) {
        // The guard has rolled back.
    }
}

void TFrmLogin::failedAttempt()
{
    // The next attempt is typed afresh, not appended to the refused one.
    edtPass->clear();
    // FintCnt starts at 1 on the first press, so a refusal on the third press or later rejects the
    // dialog.
    if (FintCnt > 2)
        reject();
}
