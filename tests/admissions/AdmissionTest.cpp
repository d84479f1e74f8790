// Admission input: the checks against the patient's stays, the correction
// with its locks and comparisons, the default reasons and departments, the
// bed check and the save.

#include "FrmInpNyuU.h"
#include "OptionTablesU.h"
#include "StayFixture.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <iostream>
#include <string>

using namespace staytest;

namespace {

// Each case drives TFrmInpNyu through its widgets and handlers, as a user would, then reads the
// database back through the inherited StayDbTest helpers.
class AdmissionTest : public StayDbTest {
protected:
    // With kno 0 the form opens a new admission (FintUPD 0); any other number opens the correction
    // of that stay (FintUPD 1). The form is shown and pending events are processed before it is
    // returned, so whatever it does on showing has run before a case touches its fields.
    std::unique_ptr<TFrmInpNyu> open(int kno = 0)
    {
        auto f = std::make_unique<TFrmInpNyu>();
        f->FintKNO = kno;
        f->FintUPD = kno != 0 ? 1 : 0;
        f->show();
        QApplication::processEvents();
        return f;
    }
    // A new admission of `id` at `t` into ward 1 room 101.
    std::unique_ptr<TFrmInpNyu> entry(int id, const QDateTime &t)
    {
        auto f = open();
        f->nedtID->setValue(id);
        // The number field's exit handler is called explicitly, as leaving the field would, before
        // the admission time is set.
        f->nedtIDExit();
        f->pdeNDTM->setValue(t);
        return f;
    }
    // Counts every row of D_NTDATA, superseded versions and all stretches included, so a case can
    // compare it before and after a click to see how many rows the save wrote.
    int stays() { return count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\""); }
};

}  // namespace

// Stay 4 already exists, so the new admission gets stay number 5. FintKNO takes that number,
// NNTKNO of the new row equals the row's own stay number, and the remark is stored trimmed ("  転院
// " becomes "転院").
TEST_F(AdmissionTest, NewAdmissionWritesTheRowAndSelectsIt)
{
    addStay(4, 2, at(2024, 1, 1, 10, 0), 0, 0, at(2024, 1, 5, 10, 0), 1);
    auto f = entry(1, at(2024, 5, 1, 9, 30));
    f->edtBIKO->setText(QStringLiteral("  転院  "));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->FintKNO, 5);
    EXPECT_EQ(cur(5, "NNTKNO"), "5");
    EXPECT_EQ(cur(5, "BIKO"), "転院");
    EXPECT_EQ(cur(5, "NYUKBN"), "1");
    EXPECT_EQ(cur(5, "TAIKBN"), "0");
    EXPECT_EQ(curTime(5, "NYUDTM"), "2024-05-01 09:30:00");
    EXPECT_FALSE(conn().inTransaction());
}

// Each case queues one answer, enters an admission of patient 1 at its time and checks the first
// message, how many rows were written and whether the form stays open. A closed stay refuses times
// at both its start and its end. An open stay beginning exactly at the new time leads to the
// question, not to the refusal given when an open stay begins earlier. Only a Yes to that question
// writes a row; in the refusal cases the queued answer goes unused.
TEST_F(AdmissionTest, AgainstThePatientsStays)
{
    struct Case {
        const char *name;
        QDateTime at;
        QString message;
        bool answer;
        int written;
    };
    // closed stay 1: 2024-03-01 10:00 .. 2024-03-10 10:00; open stay 2 from 2024-05-01 10:00
    const Case cases[] = {
        {"open stay begins earlier", at(2024, 5, 2, 10, 0), "既に入院中の登録データが存在します。", true, 0},
        {"inside a closed stay", at(2024, 3, 5, 10, 0), "指定日時に既に入院中の登録データが存在します。", true, 0},
        {"at a closed stay's start", at(2024, 3, 1, 10, 0), "指定日時に既に入院中の登録データが存在します。", true, 0},
        {"at a closed stay's end", at(2024, 3, 10, 10, 0), "指定日時に既に入院中の登録データが存在します。", true, 0},
        {"open stay at the time: No", at(2024, 5, 1, 10, 0),
         "今回の入院日時以降に入院中のデータが存在します。\r\n同一患者で入院中データが複数存在する矛盾が発生します。\r\n"
         "登録した場合、退院日時の入力等を正しく行い早急にデータ矛盾の解消が必要です。\r\nよろしいですか？",
         false, 0},
        {"open stay later: Yes", at(2024, 4, 1, 10, 0),
         "今回の入院日時以降に入院中のデータが存在します。\r\n同一患者で入院中データが複数存在する矛盾が発生します。\r\n"
         "登録した場合、退院日時の入力等を正しく行い早急にデータ矛盾の解消が必要です。\r\nよろしいですか？",
         true, 1},
    };
    addStay(1, 1, at(2024, 3, 1, 10, 0), 0, 0, at(2024, 3, 10, 10, 0), 1);
    addStay(2, 1, at(2024, 5, 1, 10, 0));
    for (const Case &k : cases) {
        // Recorded messages and queued answers are reset each round, so an answer left over from
        // one case cannot be taken by the next.
        ui->clear();
        ui->answers.clear();
        ui->answers.enqueue(k.answer);
        const int before = stays();
        auto f = entry(1, k.at);
        f->bbtnUpdate->click();
        ASSERT_GE(ui->messages.size(), 1) << k.name;
        EXPECT_EQ(ui->messages.first().text, k.message) << k.name;
        EXPECT_EQ(stays() - before, k.written) << k.name;
        EXPECT_FALSE(conn().inTransaction()) << k.name;
        // The form closes only when a row was written; a refusal or a No leaves it visible.
        EXPECT_EQ(f->isVisible(), k.written == 0) << k.name;
    }
}

// Each click stops at the first failing check, in this order: no patient number, unknown number
// 99, no time, then a time on or before the closing date kept in M_SYSTEM code 10. 23:00 on the
// closing day 2024-04-30 is still refused, and no row is written at any step.
TEST_F(AdmissionTest, FieldRefusals)
{
    auto f = open();
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "患者番号未入力です。");
    ui->clear();
    f->nedtID->setValue(99);
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "存在しない患者番号です。");
    ui->clear();
    f->nedtID->setValue(1);
    f->pdeNDTM->setValue(QDateTime());
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "入院日時未入力です。");
    ui->clear();
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '2024-04-30' WHERE \"CODE\" = 10");
    f->pdeNDTM->setValue(at(2024, 4, 30, 23, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "確定日以前の情報は更新できません。");
    EXPECT_EQ(stays(), 0);
}

// A transaction already open on the connection refuses the save and disables the button. The form
// leaves that transaction open because it did not begin it, so the case rolls it back itself.
TEST_F(AdmissionTest, OpenTransactionIsRefusedAndDisablesRegister)
{
    auto f = entry(1, at(2024, 5, 1, 10, 0));
    conn().beginTrans();
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "この入院情報は他で使用中のためロックされています。更新できません。");
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    EXPECT_TRUE(conn().inTransaction());  // not ours to end
    conn().rollbackTrans();
    EXPECT_EQ(stays(), 0);
}

// With breakReassign in effect, the save fails reporting Step-5 as an error. The unchanged
// snapshot shows the whole save undone. The form keeps its input and FintKNO stays 0, and a
// correction of stay 3 fails the same way.
TEST_F(AdmissionTest, ReassignErrorLeavesEverythingAndKeepsTheEntry)
{
    addStay(3, 1, at(2024, 4, 1, 10, 0));
    addEval(1, 3, at(2024, 4, 2, 10, 0));
    breakReassign();
    const QString before = snapshot();
    auto f = entry(2, at(2024, 5, 1, 10, 0));
    f->edtBIKO->setText(QStringLiteral("メモ"));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "登録に失敗しました。:Step-5");
    EXPECT_EQ(ui->messages.last().kind, Ui::Kind::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->edtBIKO->text(), QStringLiteral("メモ"));
    EXPECT_EQ(f->FintKNO, 0);

    // a correction too
    ui->clear();
    auto g = open(3);
    g->edtBIKO->setText(QStringLiteral("直し"));
    g->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "登録に失敗しました。:Step-5");
    EXPECT_EQ(snapshot(), before);
}

// The stored remark keeps its leading space and still counts as unchanged: the click accepts the
// dialog without writing any row.
TEST_F(AdmissionTest, UnchangedCorrectionWritesNothing)
{
    addStay(3, 1, at(2024, 4, 1, 10, 0));
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = ' メモ' WHERE \"NTKNO\" = 3");
    const QString before = snapshot();
    auto f = open(3);
    EXPECT_EQ(f->slblTitle->text(), QStringLiteral("入院入力　【修正】"));
    // isVisibleTo asks whether the label is shown within the form, independent of the form's own
    // window state.
    EXPECT_TRUE(f->lblUPD->isVisibleTo(f.get()));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
}

// A correction of a closed stay marks the old version (RNO 1) with NKBN 2 and writes RNO 2. RNO 2
// has the new admission time, keeps the discharge time, TAIKBN 1, ZAIKBN 70 and TKKBN 1, and gets
// NKKBN 1.
TEST_F(AdmissionTest, CorrectionWritesANewVersionKeepingTheEnd)
{
    addStay(3, 1, at(2024, 4, 1, 10, 0), 3, 0, at(2024, 4, 20, 10, 0), 1);
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = 70, \"TKKBN\" = 1 WHERE \"NTKNO\" = 3");
    auto f = open(3);
    f->pdeNDTM->setValue(at(2024, 4, 1, 8, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(3, "RNO"), "2");
    EXPECT_EQ(curTime(3, "NYUDTM"), "2024-04-01 08:00:00");
    EXPECT_EQ(curTime(3, "TAIDTM"), "2024-04-20 10:00:00");
    EXPECT_EQ(cur(3, "TAIKBN"), "1");
    EXPECT_EQ(cur(3, "ZAIKBN"), "70");
    EXPECT_EQ(cur(3, "TKKBN"), "1");
    EXPECT_EQ(cur(3, "NKKBN"), "1");
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 3 AND \"RNO\" = 1 AND \"NKBN\" = 2"), 1);
}

// Changing the number of stay 3 also moves the stretch that follows it, stay 4, to patient 2. The
// superseded version RNO 1 of stay 3 keeps patient 1, which shows the change went into a new
// version.
TEST_F(AdmissionTest, NumberChangeMovesTheWholeStayAndIsChecked)
{
    addStay(3, 1, at(2024, 4, 1, 10, 0), 0, 0, at(2024, 4, 9, 23, 59, 59), 2);
    addStay(4, 1, at(2024, 4, 10, 0, 0), 0, 3);
    auto f = open(3);
    f->nedtID->setValue(2);
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(3, "ID"), "2");
    EXPECT_EQ(cur(4, "ID"), "2");
    EXPECT_EQ(scalar("SELECT \"ID\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 3 AND \"RNO\" = 1"), "1");

}

// A correction that only changes the number still looks at the new
// patient's open stays.
TEST_F(AdmissionTest, NumberChangeToAPatientWithAnOpenStayAsks)
{
    // Patient 2 has open stay 7. Moving stay 10 to patient 2 asks with a message naming stay 7
    // under the caption RIV2, and the No answer leaves the snapshot unchanged.
    addStay(7, 2, at(2024, 3, 1, 10, 0));
    addStay(10, 1, at(2024, 4, 1, 10, 0));
    ui->answers.enqueue(false);
    const QString before = snapshot();
    auto g = open(10);
    g->nedtID->setValue(2);
    g->bbtnUpdate->click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages.first().text.startsWith("入院中の登録データが存在します。入院管理番号:7\r\n"));
    EXPECT_EQ(ui->messages.first().caption, "RIV2");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn().inTransaction());
}

// Moving the admission time forward onto an evaluation asks because that evaluation would be
// deleted, and the No keeps version RNO 1. Moving it earlier, to 03-31, asks nothing and writes
// RNO 2.
TEST_F(AdmissionTest, MovingTheTimeLaterOverEvaluationsAsks)
{
    addStay(3, 1, at(2024, 4, 1, 10, 0));
    addEval(1, 3, at(2024, 4, 2, 9, 0));
    ui->answers.enqueue(false);
    auto f = open(3);
    f->pdeNDTM->setValue(at(2024, 4, 2, 9, 0));  // the evaluation's own time counts
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "今回の時間修正により削除される入力済必要度が存在します。\r\nよろしいですか？");
    EXPECT_EQ(cur(3, "RNO"), "1");
    ui->clear();
    f->pdeNDTM->setValue(at(2024, 3, 31, 9, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(3, "RNO"), "2");
}

// Four collisions with a second connection. A stretch locked elsewhere refuses for now but keeps
// the button enabled, so the user can try again. A locked evaluation, a row changed after the form
// read it, and a row marked NKBN 3 each disable the button. Each hold on `other` is rolled back
// before the next block opens a fresh form.
TEST_F(AdmissionTest, ProtocolAgainstAnotherWorkstation)
{
    addStay(3, 1, at(2024, 4, 1, 10, 0));
    addEval(1, 3, at(2024, 4, 2, 9, 0));
    const QString before = snapshot();
    {
        auto f = open(3);
        f->edtBIKO->setText(QStringLiteral("x"));
        holdStretch(3);
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), "この入院情報は他で使用中のためロックされています。現在登録できません。");
        EXPECT_TRUE(f->bbtnUpdate->isEnabled());
        EXPECT_FALSE(conn().inTransaction());
        other->rollbackTrans();
    }
    {
        ui->clear();
        auto f = open(3);
        f->edtBIKO->setText(QStringLiteral("x"));
        holdEvaluation(1);
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgEvalLocked);
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
        EXPECT_FALSE(conn().inTransaction());
        other->rollbackTrans();
    }
    EXPECT_EQ(snapshot(), before);
    {
        ui->clear();
        auto f = open(3);
        f->edtBIKO->setText(QStringLiteral("x"));
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"KACD\" = 2 WHERE \"NTKNO\" = 3");
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgChanged);
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    }
    {
        ui->clear();
        auto f = open(3);
        f->edtBIKO->setText(QStringLiteral("x"));
        changeOnOther("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3 WHERE \"NTKNO\" = 3");
        f->bbtnUpdate->click();
        EXPECT_EQ(allTexts(), stay::kMsgDeleted);
        EXPECT_FALSE(f->bbtnUpdate->isEnabled());
        EXPECT_FALSE(conn().inTransaction());
    }
}

// Workstation B of the race below, a process of its own with its own
// connection: checks an admission of patient 1, reports, waits for a line
// on its input while its transaction stays open, then saves.
TEST(AdmissionWorkstation, ChecksThenSavesOnSignal)
{
    // The child runs only when the parent passes the service name in its environment; started on
    // its own, the case skips.
    const QString service = qEnvironmentVariable("RIV2_ADMIT_SERVICE");
    if (service.isEmpty())
        GTEST_SKIP() << "started by AdmissionTest.TwoWorkstationsAdmitAPatientWithoutStays";
    // The child builds its own data module, connection, common queries and user "ws2". The parent
    // later finds "ws2" in INSUSERID, which proves whose insert survived.
    TdmMAIN dm;
    dmMAIN = &dm;
    dm.ADOCPOST.open(service, QStringLiteral("postgres"), QString());
    CreateCommonQueries();
    gstrUserID = QStringLiteral("ws2");
    UiScript ui;
    ui.defaultAnswer = false;
    TNyuState s;
    nyu::ReadSettings(s);
    TNyuInput in;
    in.ID = 1;
    in.NYUDTM = at(2024, 5, 1, 9, 0);
    placeAt(in, 1, 101);
    // Printing CHECKED tells the parent that B has passed its checks. B then blocks on its input
    // until the parent writes a line, and keeps its transaction open meanwhile.
    const bool checked = nyu::ValidateAndLockAdmission(s, in).ok;
    std::cout << "CHECKED " << checked << std::endl;
    bool saved = false;
    if (checked) {
        std::string line;
        std::getline(std::cin, line);
        saved = nyu::SaveAdmission(s, in);
    }
    std::cout << "SAVED " << saved << std::endl;
    // B's recorded messages go to stderr. The parent forwards that channel, so they appear in the
    // parent's output.
    for (const QString &t : ui.texts())
        std::cerr << "workstation B: " << t.toStdString() << "\n";
    dm.ADOCPOST.rollbackQuietly();
    FreeCommonQueries();
    dm.ADOCPOST.close();
    dmMAIN = nullptr;
}

// Patient 1 has no stay row at all, so there is no stay row to lock. B has
// passed its checks and not yet saved when A tries: A is refused at once
// (before, both found no open stay and both inserted one). After B's
// commit A's next try meets B's stay.
TEST_F(AdmissionTest, TwoWorkstationsAdmitAPatientWithoutStays)
{
    // The parent starts its own executable again, filtered to AdmissionWorkstation.*, with
    // RIV2_ADMIT_SERVICE set so that the child case runs instead of skipping.
    QProcess b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIV2_ADMIT_SERVICE"), service);
    b.setProcessEnvironment(env);
    b.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    b.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AdmissionWorkstation.*")});
    ASSERT_TRUE(b.waitForStarted());
    // Reads B's output line by line until a line starts with the marker. It gives up after 60 s,
    // or once B has stopped running with nothing more to read, and then returns an empty string,
    // so the assertion fails instead of hanging.
    auto lineOf = [&b](const char *marker) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            while (b.canReadLine()) {
                const QByteArray l = b.readLine().trimmed();
                if (l.startsWith(marker))
                    return QString::fromLatin1(l);
            }
            if (!b.waitForReadyRead(500) && b.state() == QProcess::NotRunning)
                break;
        }
        return QString();
    };
    // A tries only after B reports a passed check, so B's hold is certainly in place.
    ASSERT_EQ(lineOf("CHECKED"), "CHECKED 1");

    auto f = entry(1, at(2024, 5, 1, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "この入院情報は他で使用中のためロックされています。現在登録できません。");
    EXPECT_TRUE(f->bbtnUpdate->isEnabled());
    EXPECT_FALSE(conn().inTransaction());
    conn().rollbackQuietly();

    // The line releases B's getline. Closing the write channel afterwards means B cannot wait on
    // further input.
    b.write("save\n");
    b.closeWriteChannel();
    EXPECT_EQ(lineOf("SAVED"), "SAVED 1");
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(b.exitCode(), 0);
    // Exactly one stay row of patient 1 exists, and its inserting user is B.
    EXPECT_EQ(count("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = 1"), 1);
    EXPECT_EQ(scalar("SELECT \"INSUSERID\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = 1"), "ws2");

    ui->clear();
    // The same form, clicked again after B's commit, now meets B's open stay and is refused.
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "既に入院中の登録データが存在します。");
    EXPECT_EQ(stays(), 1);
    EXPECT_FALSE(conn().inTransaction());
}

// With M_SYSTEM code 310 NUM1 = 1, ticking the exclusion box picks a reason from age, department
// and time. A birth date of 2010-05-02 gives age 13 on 2024-05-01 and reason 2. Age 15 gives
// reason 3 in department 2 and reason 1 in department 1. Department 3 gives reason 1 at 2024-09-30
// 23:59 and reason 0 from 2024-10-01 00:00.
TEST_F(AdmissionTest, DefaultReasons)
{
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 310");
    struct Case {
        const char *name;
        QString birth;
        int ka;
        QDateTime t;
        int reason;
    };
    const Case cases[] = {
        {"aged 14", "2010-05-02", 1, at(2024, 5, 1, 10, 0), 2},
        {"aged 15 in obstetrics", "2009-05-01", 2, at(2024, 5, 1, 10, 0), 3},
        {"aged 15 elsewhere", "2009-05-01", 1, at(2024, 5, 1, 10, 0), 1},
        {"dental before the 2024 revision", "1950-01-01", 3, at(2024, 9, 30, 23, 59), 1},
        {"dental from the 2024 revision", "1950-01-01", 3, at(2024, 10, 1, 0, 0), 0},
    };
    for (const Case &k : cases) {
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"BIRTH\" = '%1' WHERE \"ID\" = 1").arg(k.birth));
        auto f = entry(1, k.t);
        EXPECT_FALSE(f->cbJOGAI->isChecked()) << k.name;  // opens unticked
        stayform::selectCode(f->cmbKA, k.ka);
        f->cbJOGAI->setChecked(true);
        // setChecked does not emit clicked, so the click handler is called directly.
        f->cbJOGAIClick();
        EXPECT_EQ(f->cmbJRIYU->currentIndex(), k.reason) << k.name;
    }
    // method I: dental keeps the short-stay preset
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 0 WHERE \"CODE\" = 310");
    // With NUM1 = 0, department 3 on or after 2024-10-01 still leads to reason 1.
    auto f = entry(1, at(2024, 10, 1, 10, 0));
    stayform::selectCode(f->cmbKA, 3);
    f->cbJOGAIClick();
    EXPECT_EQ(f->cmbJRIYU->currentIndex(), 1);
}

// With M_SYSTEM code 30 NUM1 = 1 and NUM2 = 20, a patient born 2019-01-01 is 5 on 2024-05-01 and
// gets department 20. A patient born 2009-01-01 is 15 and keeps department 1.
TEST_F(AdmissionTest, ChildrensDepartment)
{
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1, \"NUM2\" = 20 WHERE \"CODE\" = 30");
    exec("UPDATE \"RIV2\".\"M_KANJA\" SET \"BIRTH\" = '2019-01-01' WHERE \"ID\" = 1");
    exec("UPDATE \"RIV2\".\"M_KANJA\" SET \"BIRTH\" = '2009-01-01' WHERE \"ID\" = 2");
    auto f = entry(1, at(2024, 5, 1, 10, 0));
    EXPECT_EQ(f->lblAGE->text(), "5");
    EXPECT_EQ(stayform::currentCode(f->cmbKA), 20);
    auto g = entry(2, at(2024, 5, 1, 10, 0));
    EXPECT_EQ(g->lblAGE->text(), "15");
    EXPECT_EQ(stayform::currentCode(g->cmbKA), 1);
}

// For ward kind 0 the KHKBN box is enabled. Choosing ward 3 sets the kind combo to index 4,
// enables KAIKBN and disables KHKBN. The saved row has KAIKBN 2, KHKBN 0 and NKKBN 1.
TEST_F(AdmissionTest, KindHandlerAndEmergencyBox)
{
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 310");
    auto f = entry(1, at(2024, 5, 1, 10, 0));
    EXPECT_TRUE(f->cbKHKBN->isEnabled());  // kind 0, method II too
    stayform::selectCode(f->cmbBYO, 3);     // the rehabilitation ward's room is kind 4
    EXPECT_EQ(f->cmbBKSYU->currentIndex(), 4);
    EXPECT_TRUE(f->cmbKAIKBN->isEnabled());
    EXPECT_FALSE(f->cbKHKBN->isEnabled());
    f->cmbKAIKBN->setCurrentIndex(2);
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(cur(1, "NKKBN"), "1");
    EXPECT_EQ(cur(1, "KAIKBN"), "2");
    EXPECT_EQ(cur(1, "KHKBN"), "0");
}

// The stay points at department, ward and room rows that are not offered for new entries, among
// them room 802 with DSPKBN 1. A correction still shows them selected, raises no message, and
// saves.
TEST_F(AdmissionTest, HiddenMastersStaySelectableInACorrection)
{
    testsupport::Stay s(3, 1, at(2024, 4, 1, 10, 0));
    s.chain(3).at(8, 801, 9);
    testsupport::insertStay(conn(), s);
    exec("INSERT INTO \"RIV2\".\"M_ROOM\" (\"BYOCD\", \"ROOMNO\", \"ROOMNM\", \"DSPKBN\", \"BKSYU\", \"CLRKBN\") VALUES (8, 802, '隠', 1, 0, 0)");
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ROOMNO\" = 802 WHERE \"NTKNO\" = 3");
    auto f = open(3);
    EXPECT_EQ(allTexts(), "");
    EXPECT_EQ(f->cmbKA->currentText(), "旧外科");
    EXPECT_EQ(f->cmbBYO->currentText(), "旧病棟");
    EXPECT_EQ(f->cmbROOM->currentText(), "隠");
    f->bbtnUpdate->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

// A correction of a stay number with no row reports a data conflict and disables saving.
TEST_F(AdmissionTest, MissingRowAtStart)
{
    auto f = open(42);
    EXPECT_EQ(allTexts(), "データ矛盾が発生しました。終了してください。");
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
}

// Turns the room-detail checks on by making sure M_ROOMKIN exists and setting gblnOpt1.
class BedCheckTest : public AdmissionTest {
protected:
    void SetUp() override
    {
        AdmissionTest::SetUp();
        ASSERT_TRUE(EnsureRoomDetailTable());
        gblnOpt1 = true;
    }
    // Registers ward 1 room 101 for all of 2024 with the given sex type and capacity.
    void room(int sextyp, int ninzu)
    {
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOMKIN\" (\"BYOCD\", \"ROOMNO\", \"YDTESTR\", \"YDTEEND\", \"SEXTYP\", \"PVFLG\", \"NINZU\")"
                            " VALUES (1, 101, '2024-01-01', '2024-12-31', %1, 0, %2)")
                 .arg(sextyp)
                 .arg(ninzu));
    }
};

// Without a detail row for the room, the save only warns; the row is still written.
TEST_F(BedCheckTest, UnregisteredRoomOnlyWarns)
{
    auto f = entry(2, at(2024, 5, 1, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "病室詳細メンテで有効期間が登録されていない病室です。\r\n使用する場合は登録をお願いします。");
    EXPECT_EQ(stays(), 1);
}

// With sex type 1 and patient 2, the question about a men's room is asked. Answering No writes
// nothing and leaves the form open.
TEST_F(BedCheckTest, WomanInAMensRoomAnsweredNo)
{
    room(1, 4);
    ui->answers.enqueue(false);
    auto f = entry(2, at(2024, 5, 1, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "男性部屋です。患者は女性ですがよろしいですか？");
    EXPECT_EQ(stays(), 0);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(f->isVisible());
}

// Capacity 1 is already taken by open stay 5, so admitting patient 2 asks. After the No, the only
// row is still stay 5's.
TEST_F(BedCheckTest, FullRoomAsks)
{
    room(0, 1);
    addStay(5, 1, at(2024, 4, 1, 10, 0));
    ui->answers.enqueue(false);
    auto f = entry(2, at(2024, 5, 1, 10, 0));
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), "病室定員数を超えますが入院させてよろしいですか？");
    EXPECT_EQ(stays(), 1);
}
