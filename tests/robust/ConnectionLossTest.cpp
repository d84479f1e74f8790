// The client's session cut in the middle of a save, an import, a report and
// a master edit: a plain message, the entry kept, nothing written, and the
// next action works again once the server is back.

#include "../save/SaveFixture.h"
#include "Codec.h"
#include "CutFixture.h"
#include "ErrorTextU.h"
#include "FrmImpPeopleU.h"
#include "FrmMntKaU.h"
#include "ReportKitU.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <atomic>
#include <iostream>
#include <chrono>
#include <thread>

using namespace savetest;

namespace {

using robusttest::kLost;

class ConnectionLossTest : public robusttest::CutTest<HandEntryTest> {};

TEST_F(ConnectionLossTest, CutMidSaveKeepsTheEntryAndTheNextSaveAfterTheServerReturnsSucceeds)
{
    // The save waits before its basis-text row: the evaluation row and the
    // locks of the stay are already taken inside its transaction.
    testsupport::InstallTrap(conn(), QStringLiteral("D_INPDTK"), QStringLiteral("INSERT"));
    auto f = entry(10, QDate(2025, 6, 1), 0, QStringLiteral("09:30"));
    choose(*f, 1, 1, 2);
    auto cut = cutter();
    cut->start(true);
    f->bbtnUpdateClick();
    ASSERT_TRUE(cut->join());
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->last()->text.contains(kLost)) << allTexts().toStdString();
    EXPECT_TRUE(ui->last()->text.contains(QStringLiteral("保存されていません"))) << allTexts().toStdString();
    EXPECT_EQ(ui->last()->caption, QStringLiteral("評価入力"));
    // The entry stays on the open form; nothing reached the tables.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->FintINPKNO, 0);
    EXPECT_EQ(down(*f, 1, 1), 2);
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 0);
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\"")), 0);

    // The server is still down: the next try says so again and keeps the entry.
    ui->clear();
    f->bbtnUpdateClick();
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->last()->text.contains(kLost)) << allTexts().toStdString();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(down(*f, 1, 1), 2);

    // Back again: the same entry saves on a new session.
    cut->reopenDatabase();
    ui->clear();
    f->bbtnUpdateClick();
    EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 1 AND \"RNO\" = 1 AND \"B02\" = 2")), 1);
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 1);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ConnectionLossTest, CutMidImportWritesNothingAndTheSameFileRunsAgain)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\""));
    // The third patient's insert waits: two are written inside the run.
    testsupport::InstallTrap(conn(), QStringLiteral("M_KANJA"), QStringLiteral("INSERT"), QStringLiteral("NEW.\"ID\" = 3"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.csv"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int id = 1; id <= 4; ++id)
            out.write(codec::toCp932(QStringLiteral("%1,やまだ,山田,0,1950/1/2\r\n").arg(id)).bytes);
    }
    TFrmImpKanja d;
    d.InitImportForm();
    d.edtPath->setText(path);
    d.edtPathExit();
    for (int i = 0; i < 5; ++i)
        d.cmbFld[i]->setCurrentIndex(i + 1);
    auto cut = cutter();
    cut->start();
    ui->answers.enqueue(true);
    d.bbtnUpdateClick();
    ASSERT_TRUE(cut->join());
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_EQ(ui->last()->text, QStringLiteral("更新に失敗しました。\r\n") + db::connectionLostText());
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\"")), 0);
    EXPECT_TRUE(d.bbtnUpdate->isEnabled());
    EXPECT_EQ(d.edtPath->text(), path);

    // The next run opens a new session and imports the whole file.
    ui->clear();
    ui->answers.enqueue(true);
    d.bbtnUpdateClick();
    EXPECT_EQ(ui->last()->text, QStringLiteral("取込終了しました。"));
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\"")), 4);
}

TEST_F(ConnectionLossTest, CutMidReportShowsTheReportsMessageAndTheNextRunReads)
{
    // The report's read waits for a table another session holds; the server
    // is down when the read is tried again on a new session.
    auto cut = cutter({QStringLiteral("LOCK TABLE \"RIV2\".\"D_NTDATA\" IN ACCESS EXCLUSIVE MODE")});
    cut->start(true);
    int read = -1;
    auto report = [&] {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT COUNT(*) AS \"N\" FROM \"RIV2\".\"D_NTDATA\""));
        read = q.open().asInt(QStringLiteral("N"));
    };
    EXPECT_FALSE(rpt::RunWithHourglass(nullptr, QStringLiteral("病棟別評価集計表"), report, QStringLiteral("出力に失敗しました。")));
    ASSERT_TRUE(cut->join());
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("出力に失敗しました。\r\n") + db::connectionLostText()});
    EXPECT_EQ(read, -1);
    cut->reopenDatabase();
    ui->clear();
    EXPECT_TRUE(rpt::RunWithHourglass(nullptr, QStringLiteral("病棟別評価集計表"), report, QStringLiteral("出力に失敗しました。")));
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(ConnectionLossTest, CutMidMasterEditKeepsTheTypedFields)
{
    testsupport::InstallTrap(conn(), QStringLiteral("M_KA"), QStringLiteral("INSERT"));
    TFrmMntKa f;
    f.show();
    QCoreApplication::processEvents();
    f.nedtCD->setValue(7);
    f.edtName->setText(QStringLiteral("循環器内科"));
    f.edtRName->setText(QStringLiteral("循"));
    auto cut = cutter();
    cut->start();
    ui->clear();
    ui->answers.enqueue(true);
    f.bbtnInsertClick();
    ASSERT_TRUE(cut->join());
    ASSERT_GE(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages[1].text, QStringLiteral("更新に失敗しました。\r\n") + db::connectionLostText());
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 7")), 0);
    EXPECT_EQ(f.nedtCD->value(), 7);
    EXPECT_EQ(f.edtName->text(), QStringLiteral("循環器内科"));
    EXPECT_EQ(f.edtRName->text(), QStringLiteral("循"));

    ui->clear();
    ui->answers.enqueue(true);
    f.bbtnInsertClick();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("更新します。\r\nよろしいですか？")});
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 7 AND \"KANM\" = '循環器内科'")), 1);
}

// The session layer itself, as a table: what the next statement does after
// the session died in each state.
TEST_F(ConnectionLossTest, SessionLayerAfterACut)
{
    struct Case {
        const char *name;
        bool inTransaction;  // the cut came inside a transaction
        bool closed;         // the server stays down
        bool nextReadWorks;  // a read right after the cut
    };
    const Case cases[] = {
        {"idle, server back", false, false, true},
        {"idle, server down", false, true, false},
        {"inside a transaction, server back", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::Connection &cn = conn();
        if (c.inTransaction) {
            cn.beginTrans();
            exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"DSPKBN\") VALUES (50, '仮', 0)"));
        }
        if (c.closed)
            testsupport::PgHarness::instance().psql(QStringLiteral("postgres"),
                                                    QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(service));
        const int pid = testsupport::BackendPid(cn);
        seen(QStringLiteral("SELECT pg_terminate_backend(%1)::int").arg(pid));
        ASSERT_TRUE(testsupport::WaitUntilGone(*watch, pid));
        bool read = false;
        try {
            read = scalar(QStringLiteral("SELECT 1")) == QLatin1String("1");
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.what();
            EXPECT_EQ(e.text(), db::connectionLostText());
        }
        EXPECT_EQ(read, c.nextReadWorks);
        if (c.inTransaction) {
            // Until its owner rolls back, nothing runs on a new session.
            EXPECT_THROW(exec(QStringLiteral("SELECT 1")), db::DbError);
            cn.rollbackTrans();
        }
        if (c.closed)
            testsupport::PgHarness::instance().psql(QStringLiteral("postgres"),
                                                    QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(service));
        // Every case ends on a working session, and the cut transaction's row
        // is not there.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 50")), QStringLiteral("0"));
        EXPECT_FALSE(cn.lost());
        db::TransactionGuard tx(cn);
        exec(QStringLiteral("SELECT 1"));
        tx.commit();
    }
}

}  // namespace

namespace {

// Two workstations changing the same two rows in opposite order: the server
// breaks the deadlock by failing one of them, which is told like a lock held
// elsewhere and leaves nothing of its transaction.
TEST_F(ConnectionLossTest, ADeadlockIsReportedAsALockFailureWithNothingWritten)
{
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"DSPKBN\") VALUES (61, '一', 0), (62, '二', 0)"));
    const QString svc = service;
    std::atomic<int> otherPid{0};
    std::atomic<bool> firstRowHeld{false};
    std::thread other([&] {
        try {
            db::Connection c(QStringLiteral("DEADLOCK"));
            c.open(svc, QStringLiteral("postgres"), QString());
            // The server fails the session whose check for a deadlock comes
            // first. This one waits first and checks only much later: the
            // screen's session, which closes the circle, is the one failed,
            // however busy the machine.
            c.execBatch(QStringLiteral("SET deadlock_timeout = '10min'"));
            c.beginTrans();
            c.execBatch(QStringLiteral("UPDATE \"RIV2\".\"M_KA\" SET \"KANM\" = 'B' WHERE \"KACD\" = 62"));
            otherPid = testsupport::BackendPid(c);
            while (!firstRowHeld)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            c.execBatch(QStringLiteral("UPDATE \"RIV2\".\"M_KA\" SET \"KANM\" = 'B' WHERE \"KACD\" = 61"));
            c.commitTrans();
            c.close();
        } catch (const std::exception &e) {
            otherPid = -1;
            std::cerr << e.what() << std::endl;
        }
    });
    while (otherPid == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool refused = false;
    try {
        db::TransactionGuard tx(conn());
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KA\" SET \"KANM\" = 'A' WHERE \"KACD\" = 61"));
        firstRowHeld = true;
        EXPECT_GT(otherPid, 0) << "the other workstation failed";
        if (otherPid > 0)
            testsupport::WaitUntilWaiting(conn(), otherPid);
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KA\" SET \"KANM\" = 'A' WHERE \"KACD\" = 62"));
        tx.commit();
    } catch (const db::DbError &e) {
        refused = true;
        EXPECT_TRUE(e.isLockFailure()) << e.what();
        EXPECT_EQ(e.text(), db::deadlockText());
    }
    other.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"KANM\", '' ORDER BY \"KACD\") FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" IN (61, 62)")),
              QStringLiteral("BB"));
}

}  // namespace
