#include "FrmLoginU.h"

#include "CommonU.h"
#include "FrmDBSettingU.h"
#include "FrmOBaseU.h"
#include "OptionTablesU.h"
#include "PasswordHash.h"
#include "ui/Ui.h"
#include "widgets/FocusColor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("QALDB");

// The current, undeleted version of a user.
void prepareUserQuery(db::Query &q, const QString &userId)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_USER\""));
    q.add(QStringLiteral(" WHERE \"USERID\" = :USERID"));
    q.add(QStringLiteral("   AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setStr(QStringLiteral("USERID"), userId, 24);
}
}  // namespace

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

TFrmLogin::TFrmLogin(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral(" ＱＡＬ2"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(obase::screenFont(15));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(204, 255, 204));
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {edtUser, edtPass}) {
        e->setMaxLength(10);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setMinimumWidth(160);
        widgets::installFocusColor(e);
        e->installEventFilter(this);
    }
    auto *l1 = new QLabel(QStringLiteral("ユーザーID"), this);
    l1->setBuddy(edtUser);
    auto *l2 = new QLabel(QStringLiteral("パスワード"), this);
    l2->setBuddy(edtPass);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(edtUser, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(edtPass, 1, 1);
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("ログイン"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(true);
    Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFocusPolicy(Qt::ClickFocus);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFrmLogin::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
    QTimer::singleShot(0, this, &TFrmLogin::FormActivate);
}

void TFrmLogin::FormShow()
{
    if (!OpenDatabaseAndPrepare()) {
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
        if (!cn.isOpen())
            cn.open(gstrDBSource, QStringLiteral("postgres"), gstrDBPass);

        ADOQ->clear();
        ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 40"));
        ADOQ->open();
        const bool prefill = ADOQ->isEmpty() || ADOQ->isNull(QStringLiteral("NUM1")) ||
                             ADOQ->asInt(QStringLiteral("NUM1")) != 1;
        ADOQ->close();

        QString lastUser;
        if (!ReadIniStr(kSection, QStringLiteral("USER"), lastUser)) {
            edtUser->setFocus();
        } else if (prefill) {
            edtUser->setText(lastUser);
            edtPass->setFocus();
        } else {
            edtUser->clear();
            edtUser->setFocus();
        }

        if (!EnsureMonthlySelectRight()) {
            Ui::warn(QStringLiteral("初期情報登録に失敗しました。"), QStringLiteral("RIV2"), this);
            return false;
        }
        if (!EnsureRoomDetailTable() || !EnsureSummaryTable())
            throw std::runtime_error("option tables");
        return true;
    } catch (const std::exception &) {
        if (cn.isOpen())
            cn.rollbackQuietly();
        // Forget the source and password so that the next start asks again.
        gstrDBPass.clear();
        gstrDBSource.clear();
        try {
            WriteIniStr(kSection, QStringLiteral("PASS"), QString());
            WriteIniStr(kSection, QStringLiteral("SOURCE"), QString());
        } catch (const std::exception &) {
        }
        Ui::warn(QStringLiteral("データベースに障害が発生しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
}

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
        if (TrimCtl(ADOQ->asStr(QStringLiteral("USERID"))) != id) {
            ADOQ->close();
            Ui::plain(QStringLiteral("ユーザーIDが違います。大文字小文字を確認してください。"), this);
            edtUser->setFocus();
            failedAttempt();
            return;
        }
        const QString stored = ADOQ->asStr(QStringLiteral("PASSW"));
        bool wasPlain = false;
        if (!pwhash::verify(entry, pwhash::isHash(stored) ? stored : TrimCtl(stored), &wasPlain)) {
            ADOQ->close();
            Ui::plain(QStringLiteral("パスワードが違います。"), this);
            edtPass->setFocus();
            failedAttempt();
            return;
        }
        const QString name = TrimCtl(ADOQ->asStr(QStringLiteral("USERNM")));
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
            LoadLoginStaffCode();
            WriteIniStr(kSection, QStringLiteral("USER"), gstrUserID);
        } catch (...) {
            gstrUserID = oldId;
            gstrUserNm = oldNm;
            gintUserRank = oldRank;
            gintUserShoCD = oldShoCD;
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
    if (FintCnt > 2)
        reject();
}

bool TFrmLogin::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmLogin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
