/*
 * Modal check that finds the emergency-transport admissions of a chosen period and writes the
 * evaluation days that don't match to a CSV file. A lambda run during static initialisation stores
 * an opener for this dialog in the ChkKyuhan link of MainSelectLinks. Pressing CSV出力 runs
 * CheckPeriod, LoadEmergencyAdmissions and CheckEmergencyDays in that order. The admissions loaded
 * into FaryData are the input of the day check, and each step ends the chain by returning false
 * after showing its own message.
 */
#include "FrmChkKyuhanU.h"

#include "Codec.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "EvalRulesU.h"
#include "FrmMainSelectU.h"
#include "TextFile.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"
#include "widgets/plDateEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("救急搬送日数確認");
const QString kFailed = QStringLiteral("CSV出力処理に失敗しました。");

// The daily screen and the monthly grid open the check through their link.
const bool kLinked = [] {
    // The opener builds the dialog on the stack and runs it modally, so each call gets a fresh
    // dialog with the default period.
    MainSelectLinks().ChkKyuhan = [](QWidget *owner) {
        TFrmChkKyuhan f(owner);
        Ui::execModal(&f);
    };
    return true;
}();

}  // namespace

TFrmChkKyuhan::TFrmChkKyuhan(QWidget *owner) : TFrmOBaseDlg(owner)
{
    Q_UNUSED(kLinked);
    setObjectName(QStringLiteral("FrmChkKyuhan"));
    setWindowTitle(QStringLiteral("救急搬送評価日数確認"));
    setTitle(QStringLiteral("救急搬送評価日数確認"));

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(12, 8, 12, 8);
    for (const char *t : {"指定した期間に入院した患者の「救急搬送後の入院」項目で", "評価済の日数の過不足をチェックし出力します。",
                          "※入院時に救急搬送にチェックした患者が「救急搬送後の入院」対象患者です",
                          "※看護必要度未評価日は抽出対象外となります"})
        client->addWidget(new QLabel(QString::fromUtf8(t), pnlClient));

    // Builds one date edit with its 前日/本日/翌日 buttons, never allowing an empty date, and hands the
    // new widgets back through the reference parameters, which are the dialog's members.
    auto dateRow = [this](const char *edit, const char *bef, const char *today, const char *aft, TplDateEdit *&e,
                          QPushButton *&b1, QPushButton *&b2, QPushButton *&b3) {
        auto *row = new QHBoxLayout;
        e = new TplDateEdit(pnlClient);
        e->setObjectName(QString::fromLatin1(edit));
        e->setAllowEmpty(false);
        e->setDisplayFormat(QStringLiteral("ggee年mm月dd日"));
        e->setFixedWidth(150);
        auto make = [this](const char *name, const QString &caption) {
            auto *b = new QPushButton(caption, pnlClient);
            b->setObjectName(QString::fromLatin1(name));
            b->setAutoDefault(false);
            return b;
        };
        b1 = make(bef, QStringLiteral("前日"));
        b2 = make(today, QStringLiteral("本日"));
        b3 = make(aft, QStringLiteral("翌日"));
        row->addWidget(e);
        row->addWidget(b1);
        row->addWidget(b2);
        row->addWidget(b3);
        row->addStretch(1);
        // The pointer is copied out of the reference so that the slots below hold the edit itself.
        TplDateEdit *edt = e;
        // The step buttons move from the edit's own date, while 本日 takes the workstation clock.
        connect(b1, &QPushButton::clicked, this, [edt] { edt->setDate(edt->date().addDays(-1)); });
        connect(b2, &QPushButton::clicked, this, [edt] { edt->setDate(QDate::currentDate()); });
        connect(b3, &QPushButton::clicked, this, [edt] { edt->setDate(edt->date().addDays(1)); });
        return row;
    };
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("チェック期間"), pnlClient), 0, 0);
    grid->addLayout(dateRow("dtpStr", "btnSBef", "btnSToday", "btnSAft", dtpStr, btnSBef, btnSToday, btnSAft), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), pnlClient), 1, 0, Qt::AlignRight);
    grid->addLayout(dateRow("dtpEnd", "btnEBef", "btnEToday", "btnEAft", dtpEnd, btnEBef, btnEToday, btnEAft), 1, 1);
    client->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbtnCsv = evalform::bottomButton(pnlClient, "bbtnCsv", QStringLiteral(" CSV出力"), 105);
    bbtnClose = evalform::bottomButton(pnlClient, "bbtnClose", QStringLiteral(" 閉じる"), 105);
    buttons->addWidget(bbtnCsv);
    buttons->addWidget(bbtnClose);
    client->addLayout(buttons);
    connect(bbtnCsv, &QPushButton::clicked, this, &TFrmChkKyuhan::bbtnCsvClick);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmChkKyuhan::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Only the first show sets the period, so a dialog shown again keeps what the user entered.
    if (!m_shown) {
        m_shown = true;
        SetDefaultPeriod();
    }
}

void TFrmChkKyuhan::SetDefaultPeriod()
{
    // The workstation's clock proposes the previous calendar month.
    const QDate today = QDate::currentDate();
    // Day 1 of this month minus one day is the last day of the month before, and that month's
    // first day starts the period. In January the period is therefore all of December of the year
    // before.
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    dtpEnd->setDate(end);
    dtpStr->setDate(QDate(end.year(), end.month(), 1));
}

bool TFrmChkKyuhan::CheckPeriod()
{
    // widgets::entriesRead is given both edits before their dates are used, and a false result
    // ends the check without a message here.
    if (!widgets::entriesRead({dtpStr, dtpEnd}))
        return false;
    const QDate from = dtpStr->date();
    const QDate to = dtpEnd->date();
    if (from > to) {
        Ui::warn(QStringLiteral("指定開始日が終了日より大きくなっています。"), kCaption, this);
        return false;
    }
    // The start's revision index must be at least 4, and the end must fall under the same index.
    // An end under another revision is refused even when the start is valid.
    const int r = GetRevisionIndex(from.startOfDay());
    if (r < 4) {
        Ui::warn(QStringLiteral("令和２年改定未満の期間は指定できません。"), kCaption, this);
        return false;
    }
    if (GetRevisionIndex(to.startOfDay()) != r) {
        Ui::warn(QStringLiteral("改定をまたいでの期間は指定できません。"), kCaption, this);
        return false;
    }
    return true;
}

bool TFrmChkKyuhan::LoadEmergencyAdmissions()
{
    evalform::WaitCursor wait;
    try {
        // The :: prefix calls the free function of that name rather than this member.
        FaryData = ::LoadEmergencyAdmissions(dmMAIN->ADOCPOST, dtpStr->date(), dtpEnd->date());
        return true;
    } catch (const std::exception &) {
        // A failed load empties FaryData so that no rows from an earlier run reach the check.
        FaryData.clear();
        Ui::warn(QStringLiteral("抽出処理に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
}

bool TFrmChkKyuhan::CheckEmergencyDays()
{
    QStringList lines;
    try {
        // The wait cursor lives only inside the try, so it is gone before any message box appears.
        evalform::WaitCursor wait;
        const int r = GetRevisionIndex(dtpStr->date().startOfDay());
        lines = CheckEmergencyLines(dmMAIN->ADOCPOST, FaryData, r, GetRevisionStartDate(2022).date());
    } catch (const std::exception &) {
        Ui::warn(kFailed, QStringLiteral("RIV2"), this);
        return false;
    }
    // One line or none counts as nothing to report, and no file is asked for or written.
    if (lines.size() <= 1) {
        Ui::info(QStringLiteral("過不足のある評価入力データはありませんでした。"), kCaption, this);
        return true;
    }
    // A name CP932 cannot hold fails the export before anything is written.
    const codec::EncodeResult bytes = codec::linesToCp932(lines);
    if (!bytes.ok) {
        Ui::warn(kFailed, QStringLiteral("RIV2"), this);
        return false;
    }
    const QString file = Ui::saveFileName(this, Ui::FileKind::Csv, QString(), QStringLiteral("救急搬送日数確認CSV.csv"),
                                          QStringLiteral("救急搬送評価日数確認CSV (*.csv)"));
    // An empty name means the save dialog was cancelled, which counts as success.
    if (file.isEmpty())
        return true;
    // The bytes were encoded before the file was chosen, so writing is the only step left that can
    // fail.
    if (!textfile::writeWhole(file, bytes.bytes)) {
        Ui::warn(kFailed, QStringLiteral("RIV2"), this);
        return false;
    }
    Ui::info(QStringLiteral("CSV出力しました。"), QStringLiteral("RIV2"), this);
    return true;
}

void TFrmChkKyuhan::bbtnCsvClick()
{
    // Only the period check is wrapped here; the load and the day check catch their own failures
    // and show their own messages.
    try {
        if (!CheckPeriod())
            return;
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (!LoadEmergencyAdmissions())
        return;
    // A successful load with no admissions stops here, so the day check never runs on an empty
    // list.
    if (FaryData.isEmpty()) {
        Ui::info(QStringLiteral("対象となるデータはありませんでした。"), QStringLiteral("RIV2"), this);
        return;
    }
    CheckEmergencyDays();
}
