/*
 * Runs the installer form's update button end to end against a scratch PostgreSQL database from
 * the harness, while UiScript records every message box and supplies the answers queued for
 * confirmations. A run with nothing queued still gets past the confirmation. Window pairs a data
 * module with the form built on it, fills in the data-source field and keeps each progress text in
 * order. That lets the tests compare the exact sequence of steps. Each test then checks the
 * messages shown, the progress trail and what the catalogue holds afterwards, using count to read
 * one integer through the form's own connection.
 */
#include "FrmFstMainU.h"
#include "PgHarness.h"
#include "ui/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::PgHarness;

namespace {

// dm is declared before form, so it is constructed first and form can take it by reference in its
// member initializer.
struct Window {
    TdmUpdMAIN dm;
    TFrmFstMain form{dm};
    QStringList progress;
    explicit Window(const QString &source)
    {
        form.edtOdbc->setText(source);
        // Connected after the source text is set, so only progress emitted by later calls such as
        // bbtnUpdateClick lands in the list.
        QObject::connect(&form, &TFrmFstMain::progress, [this](const QString &t) { progress << t; });
    }
};

// Meant for single-value aggregates such as COUNT(*), which return exactly one row; the first
// column of that row is read as an int.
int count(db::Connection &c, const QString &sql)
{
    db::Query q(c);
    q.add(sql);
    q.open();
    return q.data().rows[0][0].toInt();
}

}  // namespace

TEST(UpdateChain, CreatesSchemaAndAllTablesThenChangesNothingOnSecondRun)
{
    // An empty database has no RIV2 schema, so the run has to create the schema and every table.
    const QString svc = PgHarness::instance().emptyDatabase();
    UiScript ui;
    Window w(svc);
    w.form.bbtnUpdateClick();
    ASSERT_TRUE(ui.saw(QStringLiteral("正常に終了しました。"))) << ui.texts().join(QLatin1Char('|')).toStdString();
    // The confirmation prompt comes first, before anything touches the database.
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("実行します。よろしいですか？"));

    const QStringList tables = TFrmFstMain::TableNames();
    // The expected progress list and the catalogue count below both rely on exactly 34 names.
    ASSERT_EQ(tables.size(), 34);
    // Progress texts in order: schema, then each table checked and created.
    QStringList expected{QStringLiteral("スキーマ存在チェック中"), QStringLiteral("スキーマ作成中")};
    for (const QString &t : tables)
        expected << t + QStringLiteral("存在チェック中") << t + QStringLiteral("テーブル作成中");
    // Only the leading part is compared, because later steps may report more texts before the
    // final one checked next.
    ASSERT_GE(w.progress.size(), expected.size());
    EXPECT_EQ(w.progress.mid(0, expected.size()), expected);
    EXPECT_EQ(w.progress.last(), QStringLiteral("正常終了"));

    db::Connection &c = w.dm.ADOCPOST;
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'RIV2'")), 34);
    // Only the owner holds rights on the schema.
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM pg_namespace n, aclexplode(n.nspacl) a "
                                      "WHERE n.nspname = 'RIV2' AND a.grantee = 0")), 0);
    // The six defaults step two years apart from 2014-10-01: the loop expects 2014, 2016, and so
    // on up to 2024, each on October 1.
    const QDateTime defaults[] = {w.form.FdtmH26KDTE, w.form.FdtmH28KDTE, w.form.FdtmH30KDTE,
                                  w.form.Fdtm2020KDTE, w.form.FdtmR04KDTE, w.form.FdtmR06KDTE};
    int year = 2014;
    for (const QDateTime &d : defaults) {
        EXPECT_EQ(d.date(), QDate(year, 10, 1));
        year += 2;
    }

    // A second run creates nothing.
    UiScript ui2;
    // A new Window on the same service starts with an empty progress list, so any table-creation
    // text here could only come from this second run.
    Window w2(svc);
    w2.form.bbtnUpdateClick();
    EXPECT_TRUE(ui2.saw(QStringLiteral("正常に終了しました。")));
    EXPECT_EQ(w2.progress.filter(QStringLiteral("テーブル作成中")).size(), 0);
}

TEST(UpdateChain, RefusesDatabaseInUseAndCreatesNothing)
{
    const QString svc = PgHarness::instance().emptyDatabase();
    // A patient master as the shipped script makes it (the later run repairs
    // its key, which needs the real columns).
    PgHarness::instance().psql(svc, QStringLiteral("CREATE SCHEMA \"RIV2\";")
                                        + TFrmFstMain::ResourceText(QStringLiteral(":/sql/M_KANJA.sql"))
                                        + QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\", \"RNO\", \"ACTKBN\") VALUES (1, 1, 1);"));
    // The patient row inserted above has ACTKBN 1, which the run treats as the database already
    // being in use.
    UiScript ui;
    Window w(svc);
    w.form.bbtnUpdateClick();
    EXPECT_TRUE(ui.saw(QStringLiteral("この処理は既にRIV2を使用開始している場合は使えません。開発者に連絡してください。")));
    EXPECT_FALSE(ui.saw(QStringLiteral("正常に終了しました。")));
    // After the refusal the status label is empty, Close is usable again, and only the M_KANJA
    // table made above exists in RIV2.
    EXPECT_TRUE(w.form.lblMsg->text().isEmpty());
    EXPECT_TRUE(w.form.bbtnClose->isEnabled());
    EXPECT_EQ(count(w.dm.ADOCPOST, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'RIV2'")), 1);

    // Patients that are all older versions do not count as use.
    PgHarness::instance().psql(svc, QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ACTKBN\" = 0"));
    UiScript ui2;
    Window w2(svc);
    w2.form.bbtnUpdateClick();
    EXPECT_TRUE(ui2.saw(QStringLiteral("正常に終了しました。"))) << ui2.texts().join(QLatin1Char('|')).toStdString();
}

TEST(UpdateChain, BlankSourceAndNoAtConfirmationDoNothing)
{
    {
        UiScript ui;
        // A source of only blanks counts as none: the confirmation still comes first, then the
        // missing-source message, and no connection is opened.
        Window w(QStringLiteral("   "));
        w.form.bbtnUpdateClick();
        EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("実行します。よろしいですか？"),
                                           QStringLiteral("データソース名が入力されていません。")}));
        EXPECT_FALSE(w.dm.ADOCPOST.isOpen());
    }
    {
        const QString svc = PgHarness::instance().emptyDatabase();
        UiScript ui;
        // Answering no leaves that prompt as the only message, opens no connection and reports no
        // progress.
        ui.answers.enqueue(false);
        Window w(svc);
        w.form.bbtnUpdateClick();
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_FALSE(w.dm.ADOCPOST.isOpen());
        EXPECT_TRUE(w.progress.isEmpty());
    }
    {
        UiScript ui;
        // The harness never created this service, so connecting fails and the connection message
        // is shown.
        Window w(QStringLiteral("no_such_service"));
        w.form.bbtnUpdateClick();
        EXPECT_TRUE(ui.saw(QStringLiteral("データベースに接続できません。\r\nデータソースを確認してください。")));
    }
}

// Only an existing schema lets the run go on; any other refusal of CREATE
// SCHEMA stops it with the server's own text and nothing created.
TEST(UpdateChain, SchemaRefusedForAnotherReasonStopsTheRun)
{
    const QString svc = PgHarness::instance().emptyDatabase();
    // With read-only transactions the existence check still succeeds, but CREATE SCHEMA fails with
    // an error that is not about the schema already existing.
    PgHarness::instance().psql(svc, QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(svc));
    UiScript ui;
    Window w(svc);
    w.form.bbtnUpdateClick();
    EXPECT_FALSE(ui.saw(QStringLiteral("正常に終了しました。")));
    // The two messages are the confirmation and then the server's error text.
    ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("cannot execute CREATE SCHEMA in a read-only transaction")))
        << ui.messages[1].text.toStdString();
    // Progress stops right after the schema-creation step, with no table checked.
    EXPECT_EQ(w.progress, (QStringList{QStringLiteral("スキーマ存在チェック中"), QStringLiteral("スキーマ作成中")}));
    EXPECT_TRUE(w.form.bbtnClose->isEnabled());
    EXPECT_EQ(count(w.dm.ADOCPOST, QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'RIV2'")), 0);
}
