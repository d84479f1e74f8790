// The load modes on a real database, failures that leave a table as it was,
// and the seeding of the first administrator.

#include "InstallerFixture.h"
#include "IniFile.h"
#include "PasswordHash.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using insttest::Installer;
using insttest::joined;
using testsupport::PgHarness;

namespace {

// A new Installer is built in SetUp before every test on the database that freshDatabase()
// returns, so each test starts from its own installed state and may edit tables freely.
class MasterLoad : public ::testing::Test {
protected:
    void SetUp() override { inst = std::make_unique<Installer>(PgHarness::instance().freshDatabase()); }
    std::unique_ptr<Installer> inst;
};

// Gives the whole excluded-drug table as one newline-joined string, ordered by code and then start
// date. Dates are formatted as YYYY-MM-DD so the comparison does not depend on how timestamps
// print. A missing name shows as the text NULL so it can be told apart from an empty one.
QString drugRows(Installer &i)
{
    return i.rows(QStringLiteral("SELECT \"RDCD\", TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'),"
                                 " COALESCE(\"DRUGNM\", 'NULL'), \"FLG0\", \"FLG1\" FROM \"RIV2\".\"M_JOGAIDRUG\""
                                 " ORDER BY 1, 2"))
        .join(QLatin1Char('\n'));
}

}  // namespace

TEST_F(MasterLoad, SecondRunKeepsChangedSettingsAndRewritesShippedCodes)
{
    Installer &i = *inst;
    // These are hand edits made before the update run: setting 310 is changed and 330 deleted,
    // M_BCTRL row 10/8 is changed and 10/24 deleted, shipped code 100/10 is altered, an own group
    // 200 is added, and one criteria point is changed. The expectations below show which of them
    // survive.
    i.exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1, \"STR2\" = 'mine' WHERE \"CODE\" = 310"));
    i.exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330"));
    i.exec(QStringLiteral("UPDATE \"RIV2\".\"M_BCTRL\" SET \"RANK\" = 2, \"KNAME\" = 'x' WHERE \"GRP\" = 10 AND \"NO\" = 8"));
    i.exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 24"));
    i.exec(QStringLiteral("UPDATE \"RIV2\".\"M_KBN\" SET \"KBNNM1\" = 'changed', \"KBNNUM2\" = 9, \"KBNDTM1\" = NOW()"
                          " WHERE \"KBNGRP\" = 100 AND \"KBNNO\" = 10"));
    i.exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KBN\" (\"KBNGRP\", \"KBNNO\", \"KBNNM1\") VALUES (200, 1, 'own list')"));
    i.exec(QStringLiteral("UPDATE \"RIV2\".\"M_HKIJUN\" SET \"ATEN\" = 9 WHERE \"BKSYU\" = 0 AND \"RNO\" = 6"));

    UiScript ui;
    // This runs the same handler the update button runs; ui collects every message it shows, and
    // the success text must be among them before anything else is checked.
    i.form.bbtnUpdateClick();
    ASSERT_TRUE(ui.saw(QStringLiteral("正常に終了しました。"))) << joined(ui).toStdString();

    // The changed setting 310 keeps the hospital's values, while the deleted 330 comes back with
    // its shipped values; the table ends with 9 rows either way.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"NUM1\", \"STR2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 310")),
              QStringList{QStringLiteral("1|mine")});
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"NUM1\", \"STR1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330")),
              QStringList{QStringLiteral("0|EFファイル実行中確認用")});
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\"")), 9);
    // This query has no GRP filter, so it relies on NO 8 and 24 being unique in the table. The
    // edited row 8 keeps rank 2 and 'x', while the deleted row 24 is inserted again with rank 1.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"RANK\", \"KNAME\" FROM \"RIV2\".\"M_BCTRL\" WHERE \"NO\" IN (8, 24) ORDER BY \"NO\"")),
              (QStringList{"2|x", QStringLiteral("1|Ｃ項目評価一括修正")}));
    // The shipped entry 100/10 is rewritten in full: its shipped name, KBNNUM1 1, KBNNUM2 back to
    // 0, and KBNDTM1 1899-12-30 in place of the NOW() written above.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"KBNNM1\", \"KBNNUM1\", \"KBNNUM2\", TO_CHAR(\"KBNDTM1\", 'YYYY-MM-DD')"
                                    " FROM \"RIV2\".\"M_KBN\" WHERE \"KBNGRP\" = 100 AND \"KBNNO\" = 10")),
              QStringList{QStringLiteral("様式49②:脳血管疾患等の発症又は手術後２か月以内|1|0|1899-12-30")});
    // Group 200 has no shipped rows and is left as the hospital made it.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KBN\" WHERE \"KBNGRP\" = 200")), 1);
    // A replaced table holds the shipped rows again.
    EXPECT_EQ(i.scalar(QStringLiteral("SELECT \"ATEN\" FROM \"RIV2\".\"M_HKIJUN\" WHERE \"BKSYU\" = 0 AND \"RNO\" = 6")),
              QStringLiteral("2"));
}

TEST_F(MasterLoad, HospitalRevisionDatesCarryOverIntoReplacedLists)
{
    Installer &i = *inst;
    // The hospital started the 2022 revision on 1 April.
    i.exec(QStringLiteral("UPDATE \"RIV2\".\"M_HKIJUN\" SET \"STRDTM\" = '2022-04-01' WHERE \"RNO\" = 5"));
    UiScript ui;
    i.form.bbtnUpdateClick();
    ASSERT_TRUE(ui.saw(QStringLiteral("正常に終了しました。"))) << joined(ui).toStdString();
    // The start date the hospital set on revision 5 is read back into the form's 2022 revision
    // date field.
    EXPECT_EQ(i.form.FdtmR04KDTE.date(), QDate(2022, 4, 1));
    // Revision 4 now ends the day before revision 5 starts (2022-03-31 against 2022-04-01), so the
    // two periods meet without a gap or an overlap.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT DISTINCT TO_CHAR(\"STRDTM\", 'YYYY-MM-DD'), TO_CHAR(\"ENDDTM\", 'YYYY-MM-DD')"
                                    " FROM \"RIV2\".\"M_HKIJUN\" WHERE \"RNO\" IN (4, 5) ORDER BY 1")),
              (QStringList{"2020-10-01|2022-03-31", "2022-04-01|2024-09-30"}));
    // The replaced item names take the hospital's start date: 110 rows of M_HYONM begin on
    // 2022-04-01.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYONM\" WHERE TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD') = '2022-04-01'")),
              110);
    // The October 2023 EF change keeps its own days whatever the hospital's dates.
    EXPECT_TRUE(i.form.LoadEfConversion(QStringList{
        QStringLiteral("150000110,0,10,1,1,\"A\",2022/4/1,2023/9/30,0,0"),
        QStringLiteral("150000110,0,10,1,1,\"A\",2023/10/1,2024/9/30,0,0"),
        QStringLiteral("150000110,0,10,1,1,\"A again\",2023/10/1,2024/9/30,0,0"),
        QStringLiteral("150000110,0,10,1,1,\"A for ICU\",2023/10/1,2024/9/30,0,2"),
    }));
    // Two lines share the 2023-10-01 key for kind 0; only the first, "A", is stored and "A again"
    // is dropped. The line whose last field is 2 is stored as BKSYU 2 beside it.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), \"SKNM\", \"BKSYU\""
                                    " FROM \"RIV2\".\"M_EFCONV\" ORDER BY 1, 4")),
              (QStringList{"2022-04-01|2023-09-30|A|0", "2023-10-01|2024-09-30|A|0", "2023-10-01|2024-09-30|A for ICU|2"}));
}

TEST_F(MasterLoad, DrugListsSetTheirFlags)
{
    Installer &i = *inst;
    // The lines are code, start, end and name. 620000300 appears twice, 620000500 has no name, and
    // the 2022/4/1 start is not a date this database uses as a revision start.
    const QStringList general{
        QStringLiteral("620000225,2022/4/1,2023/9/30,\"グルアセト３５注　５００ｍＬ\""),
        QStringLiteral("620000225,2023/10/1,2024/09/30,\"グルアセト３５注　５００ｍＬ\""),
        QStringLiteral("620000300,2024/10/01,2999/12/31,\"両方\""),
        QStringLiteral("620000300,2024/10/01,2999/12/31,\"二度目は読まない\""),
        QStringLiteral("620000500,2024/10/01,2999/12/31,"),
    };
    // 620000300 appears in both lists; 620000400 appears only in this one.
    const QStringList hcu{
        QStringLiteral("620000300,2024/10/1,2999/12/31,\"両方\""),
        QStringLiteral("620000400,2024/10/01,2999/12/31,\"HCUのみ\""),
    };
    UiScript ui;
    ASSERT_TRUE(i.form.LoadExcludedDrugs(general)) << joined(ui).toStdString();
    ASSERT_TRUE(i.form.LoadHcuExcludedDrugs(hcu)) << joined(ui).toStdString();
    // Each row is code|start|end|name|FLG0|FLG1. On this fresh database the 2022/4/1 start is
    // stored as 2022-10-01. The second 620000300 line of the general list is not read, so its name
    // stays 両方 and the HCU list only sets FLG1 on it. 620000400, found only in the HCU list, gets
    // FLG0 0 and FLG1 1. The empty name of 620000500 is stored as NULL.
    EXPECT_EQ(drugRows(i), QStringLiteral("620000225|2022-10-01|2023-09-30|グルアセト３５注　５００ｍＬ|1|0\n"
                                          "620000225|2023-10-01|2024-09-30|グルアセト３５注　５００ｍＬ|1|0\n"
                                          "620000300|2024-10-01|2999-12-31|両方|1|1\n"
                                          "620000400|2024-10-01|2999-12-31|HCUのみ|0|1\n"
                                          "620000500|2024-10-01|2999-12-31|NULL|1|0"));
    // The general list is rebuilt on every run and the HCU list completes it again.
    ASSERT_TRUE(i.form.LoadExcludedDrugs(general));
    ASSERT_TRUE(i.form.LoadHcuExcludedDrugs(hcu));
    // The second pair of runs leaves the same 5 rows, with no duplicates and no message shown.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_JOGAIDRUG\"")), 5);
    EXPECT_TRUE(ui.messages.isEmpty());

    // Insert-if-missing lists keep what is there.
    ASSERT_TRUE(i.form.LoadDrugPriceList({QStringLiteral("\"1115400X1019\",\"別名\",,\"\"")}));
    // 1115400X1019 already exists, so its "別名" line changes nothing and the row keeps its shipped
    // name and standard. The unknown code is inserted with the line's name and standard.
    ASSERT_TRUE(i.form.LoadDrugPriceList({QStringLiteral("\"9999999X9999\",\"新\",\"規格\",\"品\"")}));
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"YJSCD\", \"SBNM\", COALESCE(\"KIKAK\", 'NULL') FROM \"RIV2\".\"M_YJSH\" ORDER BY 1")),
              (QStringList{QStringLiteral("1115400X1019|チオペンタールナトリウム|３００ｍｇ１管"), QStringLiteral("9999999X9999|新|規格")}));
    ASSERT_TRUE(i.form.LoadReceiptDrugMap({QStringLiteral("620000187,\"3919502A1015\""),
                                           QStringLiteral("620000187,\"3919502A1023\"")}));
    // One receipt code mapped to two codes gives two rows, so this table does not key on the
    // receipt code alone.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_RDYJS_C\"")), 2);
}

TEST_F(MasterLoad, FailedLineLeavesTheTableAsItWas)
{
    Installer &i = *inst;
    // Each case pairs a table with its loader, the input lines, the plain message expected before
    // the warning, and the warning itself.
    struct Case {
        const char *table;
        std::function<bool(TFrmFstMain &, const QStringList &)> load;
        QStringList lines;
        QString plain;  // the line named first, or empty
        QString warning;
    };
    // In most cases the first line is valid and only a later one fails, so an unchanged table
    // shows that the rows of earlier lines were undone as well. The plain text names the failing
    // line's fields joined by '/'; the M_RDYJS_C text carries its own prefix.
    const QList<Case> cases{
        {"M_KBN", [](TFrmFstMain &f, const QStringList &l) { return f.LoadCodeLists(l); },
         {QStringLiteral("10,0,\"new\",,0,0,0,0,0,,"), QStringLiteral("10,1x,\"bad\",,0,0,0,0,0,,")}, QString(),
         QStringLiteral("区分マスタ更新に失敗しました。")},
        {"M_HKIJUN", [](TFrmFstMain &f, const QStringList &l) { return f.LoadEvaluationCriteria(l); },
         {QStringLiteral("0,0,2,3,0,1899/12/31,2014/03/31"), QStringLiteral("0,1,2,3,0,2014/13/01,2016/03/31")}, QString(),
         QStringLiteral("評価基準マスタ更新に失敗しました。")},
        {"M_SYSTEM", [](TFrmFstMain &f, const QStringList &l) { return f.LoadSystemSettings(l); },
         {QStringLiteral("77,0,0,0,0,\"x\",,,"), QStringLiteral("78,0,0,zero,0,\"x\",,,")}, QString(),
         QStringLiteral("システムマスタ更新に失敗しました。")},
        {"M_EFCONV", [](TFrmFstMain &f, const QStringList &l) { return f.LoadEfConversion(l); },
         {QStringLiteral("150000110,0,10,1,1,\"A\",2022/4/1,2023/9/30,0,0"),
          QStringLiteral("150000120,0,10,1,x,\"B\",2022/4/1,2023/9/30,0,0")},
         QStringLiteral("150000120/0/10/1/x"), QStringLiteral("EF変換マスタ更新に失敗しました。")},
        {"M_JOGAIDRUG", [](TFrmFstMain &f, const QStringList &l) { return f.LoadExcludedDrugs(l); },
         {QStringLiteral("62000A,2022/4/1,2023/9/30,\"名\"")}, QStringLiteral("62000A/2022/4/1/2023/9/30/名"),
         QStringLiteral("除外薬剤マスタ更新に失敗しました。")},
        {"M_YJSH", [](TFrmFstMain &f, const QStringList &l) { return f.LoadDrugPriceList(l); },
         {QStringLiteral("\"1\",\"a\",\"b\",\"c\""), QStringLiteral("\"1234567890123\",\"長すぎる\",\"b\",\"c\"")},
         QStringLiteral("1234567890123/長すぎる/b/c"), QStringLiteral("薬価基準収載品目マスタ更新に失敗しました。")},
        {"M_RDYJS_C", [](TFrmFstMain &f, const QStringList &l) { return f.LoadReceiptDrugMap(l); },
         {QStringLiteral("620000111,\"A\""), QStringLiteral("62O000222,\"B\"")}, QStringLiteral("1件目62O000222/B"),
         QStringLiteral("レセ電薬価基準収載品目変換マスタ更新に失敗しました。")},
        {"M_JOGAIDRUG", [](TFrmFstMain &f, const QStringList &l) { return f.LoadHcuExcludedDrugs(l); },
         {QStringLiteral("620000900,2024/10/01,2999/12/31,\"a\""), QStringLiteral("62000090x,2024/10/01,2999/12/31,\"b\"")},
         QStringLiteral("62000090x/2024/10/01/2999/12/31/b"), QStringLiteral("除外薬剤マスタ(HCU)更新に失敗しました。")},
    };
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // ORDER BY 1, 2 makes the snapshot independent of the order in which the database returns
        // rows, so before and after can be compared as lists.
        const QString all = QStringLiteral("SELECT * FROM \"RIV2\".\"%1\" ORDER BY 1, 2").arg(table);
        const QStringList before = i.rows(all);
        UiScript ui;
        EXPECT_FALSE(c.load(i.form, c.lines)) << c.table;
        QStringList expected;
        // The expected message list is the plain line only when the case names one, followed by
        // the warning in every case.
        if (!c.plain.isEmpty())
            expected << c.plain;
        expected << c.warning;
        EXPECT_EQ(ui.texts(), expected) << c.table;
        if (!c.plain.isEmpty()) {
            EXPECT_EQ(ui.messages.first().kind, Ui::Kind::Plain);
        }
        EXPECT_EQ(ui.messages.last().kind, Ui::Kind::Warning);
        EXPECT_EQ(i.rows(all), before) << c.table;
        // No transaction may be left open on the installer's connection after a failure, or the
        // next case would run inside it.
        EXPECT_FALSE(i.conn().inTransaction());
    }
}

// The dates on these lines fit no revision the database holds. Each load must fail with exactly
// the one date message and leave its table untouched.
TEST_F(MasterLoad, UnfittableDateStopsTheLoadWithOneMessage)
{
    Installer &i = *inst;
    struct Case {
        const char *table;
        std::function<bool(TFrmFstMain &, const QStringList &)> load;
        QString line;
    };
    const QList<Case> cases{
        {"M_TAISAKI", [](TFrmFstMain &f, const QStringList &l) { return f.LoadDischargeDestinationMaster(l); },
         QStringLiteral("0,2019/10/01,2300/12/31,\"x\",\"x\",0,0,0,1,\"\",,\"\"")},
        {"M_EFCONV", [](TFrmFstMain &f, const QStringList &l) { return f.LoadEfConversion(l); },
         QStringLiteral("150000110,0,10,1,1,\"A\",2016/4/1,2018/3/31,0,0")},
        {"M_JOGAIDRUG", [](TFrmFstMain &f, const QStringList &l) { return f.LoadExcludedDrugs(l); },
         QStringLiteral("620000225,2020/4/1,2022/3/31,\"x\"")},
        {"M_JOGAIDRUG", [](TFrmFstMain &f, const QStringList &l) { return f.LoadHcuExcludedDrugs(l); },
         QStringLiteral("620000225,2018/4/1,2999/12/31,\"x\"")},
        {"M_HKIJUN", [](TFrmFstMain &f, const QStringList &l) { return f.LoadEvaluationCriteria(l); },
         QStringLiteral("0,0,2,3,0,2019/04/01,2020/03/31")},
    };
    for (const Case &c : cases) {
        // The snapshot is taken before the load and compared after it, ordered by the first two
        // columns.
        const QString all = QStringLiteral("SELECT * FROM \"RIV2\".\"%1\" ORDER BY 1, 2").arg(QString::fromLatin1(c.table));
        const QStringList before = i.rows(all);
        UiScript ui;
        EXPECT_FALSE(c.load(i.form, {c.line})) << c.table;
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新改定日付取得異常が発生しました。")}) << c.table;
        EXPECT_EQ(i.rows(all), before) << c.table;
    }
    // A breakdown line before 2016 is simply left out.
    UiScript ui;
    // The first line ends before 2016 and is dropped without a message. The second, starting
    // 2016/04/01, is stored as starting 2016-10-01, with INSUSERID 'p' taken from its tenth field
    // and UPDDTM 1899-12-30 for an empty date field.
    ASSERT_TRUE(i.form.LoadItemBreakdowns({QStringLiteral("\"0\",\"0\",\"10\",\"2014/10/01\",\"2016/03/31\",\"1\",\"1\",\"旧\",\"\",\"p\",\"\",\"\""),
                                           QStringLiteral("\"0\",\"0\",\"10\",\"2016/04/01\",\"2018/03/31\",\"1\",\"1\",\"新\",\"\",\"p\",\"\",\"\"")}));
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"UNM\", TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), \"INSUSERID\", TO_CHAR(\"UPDDTM\", 'YYYY-MM-DD')"
                                    " FROM \"RIV2\".\"M_UCHIFLD\"")),
              QStringList{QStringLiteral("新|2016-10-01|p|1899-12-30")});
}

TEST_F(MasterLoad, EmptyListEmptiesAReplacedTable)
{
    Installer &i = *inst;
    UiScript ui;
    // An empty list is a valid input: the replaced tables end empty, both loads succeed and no
    // message is shown.
    EXPECT_TRUE(i.form.LoadHcuExcludedDrugs(QStringList()));
    EXPECT_TRUE(i.form.LoadItemBreakdowns(QStringList()));
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_UCHIFLD\"")), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// ------------------------------------------------------------ administrator

namespace {

// The same per-test database as MasterLoad, plus helpers for M_USER. TearDown removes the settings
// file so that a password written by one test cannot reach the next.
class AdminSeed : public MasterLoad {
public:
    void TearDown() override { QFile::remove(iniFile()); }
    static QString iniFile() { return GetAppDataFolder() + QStringLiteral("/RIV2/riv2.ini"); }
    // Gives each user version as USERID|RNO|ACTKBN|RANK|DELKBN, ordered by id and then version
    // number.
    QStringList users()
    {
        return inst->rows(QStringLiteral("SELECT \"USERID\", \"RNO\", \"ACTKBN\", \"RANK\", \"DELKBN\" FROM \"RIV2\".\"M_USER\""
                                         " ORDER BY 1, 2"));
    }
    // The password of the current version of admin.
    QString adminPass()
    {
        // This expects exactly one row for admin with ACTKBN 1 and DELKBN 0.
        return inst->scalar(QStringLiteral("SELECT \"PASSW\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'admin'"
                                           " AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    }
    void insertUser(const char *id, int rno, int act, int rank, int del)
    {
        // Every inserted version has the password 'old' and the name 'someone'; only the key, the
        // version number and the three flags vary.
        inst->exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\" (\"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERNM\", \"RANK\", \"DELKBN\")"
                                  " VALUES ('%1', %2, %3, 'old', 'someone', %4, %5)")
                       .arg(QString::fromLatin1(id))
                       .arg(rno)
                       .arg(act)
                       .arg(rank)
                       .arg(del));
    }
};

}  // namespace

TEST_F(AdminSeed, Cases)
{
    struct Case {
        const char *name;
        std::function<void(AdminSeed &)> setup;
        QStringList expected;
        bool fresh;  // a new admin row with the default password
    };
    // These cases show which user counts as an existing administrator: one whose row with ACTKBN 1
    // has RANK 2 and DELKBN 0, as boss does. Demoted, deleted, or older versions do not count.
    // When admin already has versions, the new row takes the next RNO, 3 here.
    const QList<Case> cases{
        {"none", [](AdminSeed &) {}, {"admin|1|1|2|0"}, true},
        // The demoted version is superseded; the history stays.
        {"old demoted admin", [](AdminSeed &t) { t.insertUser("admin", 1, 0, 2, 0); t.insertUser("admin", 2, 1, 0, 0); },
         {"admin|1|0|2|0", "admin|2|0|0|0", "admin|3|1|2|0"}, true},
        {"retired and deleted admin", [](AdminSeed &t) { t.insertUser("admin", 1, 0, 2, 0); t.insertUser("admin", 2, 1, 2, 1); },
         {"admin|1|0|2|0", "admin|2|1|2|1", "admin|3|1|2|0"}, true},
        {"other administrator", [](AdminSeed &t) { t.insertUser("boss", 1, 1, 2, 0); }, {"boss|1|1|2|0"}, false},
        {"deleted administrator only", [](AdminSeed &t) { t.insertUser("boss", 1, 1, 2, 1); },
         {"admin|1|1|2|0", "boss|1|1|2|1"}, true},
        {"older version administrator only", [](AdminSeed &t) { t.insertUser("boss", 1, 0, 2, 0); t.insertUser("boss", 2, 1, 1, 0); },
         {"admin|1|1|2|0", "boss|1|0|2|0", "boss|2|1|1|0"}, true},
    };
    for (const Case &c : cases) {
        // The table is emptied before each case so that no case sees the rows of the one before
        // it.
        inst->exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\""));
        c.setup(*this);
        UiScript ui;
        EXPECT_TRUE(inst->form.EnsureAdministratorUser()) << c.name;
        EXPECT_TRUE(ui.messages.isEmpty()) << c.name;
        EXPECT_EQ(users(), c.expected) << c.name;
        if (c.fresh) {
            // A fresh admin must verify against the default password through pwhash, so the stored
            // value is checked by verify and not compared as text.
            EXPECT_TRUE(pwhash::verify(QStringLiteral("mofu"), adminPass())) << c.name;
        }
    }
}

// An update run on a hospital whose administrator was retired, then
// deleted: who did what under admin stays, the new administrator comes after.
TEST_F(AdminSeed, UpdateKeepsTheAdministratorsHistory)
{
    inst->exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\""));
    insertUser("admin", 1, 0, 2, 0);
    insertUser("admin", 2, 1, 2, 1);
    // Every old version gets kana, an office code, timestamps and users that depend on its RNO. A
    // rewrite of any column of versions 1 or 2 during the update would therefore show in the
    // comparison below.
    inst->exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"USERKANA\" = 'かんりしゃ' || \"RNO\", \"SHOCD\" = 10 + \"RNO\","
                              " \"INSDTM\" = TIMESTAMPTZ '2020-04-01 09:00' + \"RNO\" * INTERVAL '1 day', \"INSUSERID\" = 'boss',"
                              " \"UPDDTM\" = TIMESTAMPTZ '2021-04-01 09:00' + \"RNO\" * INTERVAL '1 day', \"UPDUSERID\" = 'boss'"));
    const QString whole = QStringLiteral("SELECT \"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERKANA\", \"USERNM\", \"RANK\","
                                         " \"DELKBN\", \"SHOCD\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\""
                                         " FROM \"RIV2\".\"M_USER\" WHERE \"RNO\" <= 2 ORDER BY 1, 2");
    const QStringList before = inst->rows(whole);
    ASSERT_EQ(before.size(), 2);
    UiScript ui;
    inst->form.bbtnUpdateClick();
    ASSERT_TRUE(ui.saw(QStringLiteral("正常に終了しました。"))) << joined(ui).toStdString();
    EXPECT_EQ(inst->rows(whole), before);
    EXPECT_EQ(users(), (QStringList{"admin|1|0|2|0", "admin|2|1|2|1", "admin|3|1|2|0"}));
    // The new version 3 carries the initial administrator's name and kana, and admin as the
    // inserting user.
    EXPECT_EQ(inst->rows(QStringLiteral("SELECT \"USERNM\", \"USERKANA\", \"INSUSERID\" FROM \"RIV2\".\"M_USER\" WHERE \"RNO\" = 3")),
              QStringList{QStringLiteral("初期管理者|しょきかんりしゃ|admin")});
    EXPECT_TRUE(pwhash::verify(QStringLiteral("mofu"), adminPass()));
}

TEST_F(AdminSeed, PasswordFromTheSettingsFile)
{
    // The folder is made first so the settings file has a place to be written.
    QDir().mkpath(GetAppDataFolder() + QStringLiteral("/RIV2"));
    ini::writeStr(iniFile(), QStringLiteral("QALUPD"), QStringLiteral("ADMINPASS"), QStringLiteral("長い初期パスワード!"));
    inst->exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\""));
    UiScript ui;
    ASSERT_TRUE(inst->form.EnsureAdministratorUser());
    const QString stored = adminPass();
    // The stored value must be a hash, and it must match the file's password but not the default
    // one.
    EXPECT_TRUE(pwhash::isHash(stored));
    EXPECT_TRUE(pwhash::verify(QStringLiteral("長い初期パスワード!"), stored));
    EXPECT_FALSE(pwhash::verify(QStringLiteral("mofu"), stored));

    // An empty value means the default.
    ini::writeStr(iniFile(), QStringLiteral("QALUPD"), QStringLiteral("ADMINPASS"), QString());
    inst->exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\""));
    ASSERT_TRUE(inst->form.EnsureAdministratorUser());
    EXPECT_TRUE(pwhash::verify(QStringLiteral("mofu"), adminPass()));
}

TEST_F(AdminSeed, FailureRollsBack)
{
    // A password column as narrow as before the upgrade cannot take the hash.
    inst->exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\""));
    // An active admin of rank 0 makes seeding write, both to supersede this row and to insert a
    // new one.
    insertUser("admin", 1, 1, 0, 0);
    // With the column narrowed to 24 characters, writing the hash fails partway through the
    // seeding.
    inst->exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_USER\" ALTER COLUMN \"PASSW\" TYPE character varying(24)"));
    UiScript ui;
    EXPECT_FALSE(inst->form.EnsureAdministratorUser());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("初期利用者更新に失敗しました。")});
    // The existing row still has ACTKBN 1, so any change made before the failure was undone; no
    // transaction remains open.
    EXPECT_EQ(users(), QStringList{QStringLiteral("admin|1|1|0|0")});
    EXPECT_FALSE(inst->conn().inTransaction());
}
