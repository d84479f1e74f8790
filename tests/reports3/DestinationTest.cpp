// Discharge destinations: the destination-period check across the shipped
// versions (1899-12-31..2018-09-30 and 2018-10-01..2300-12-31), the master
// read once and its two look-ups.

#include "DestinationU.h"
#include "Reports3Fixture.h"
#include "ui/Ui.h"

#include <gtest/gtest.h>

namespace reports3 {
namespace {

// Uses the ListTest fixture unchanged.
class DestinationTest : public ListTest {};

// The whole crossing warning is compared as one string, so both version ranges and the CRLF line
// breaks must match exactly.
const QString kCrossing = QStringLiteral(
    "指定された抽出期間内で評価項目の変更があります。\r\n"
    "評価項目が変更された期間をまたいでの指定はできません。\r\n"
    "1899/12/31～2018/09/30\r\n"
    "または\r\n"
    "2018/10/01～2300/12/31\r\n"
    "の期間内で指定をお願いします。");

TEST_F(DestinationTest, PeriodCheckAcrossTheVersions)
{
    // message empty means the period is accepted, and versionFrom is then the start date of the
    // version that contains it.
    struct Case {
        const char *name;
        QDate from, to;
        QString message;   // empty: accepted
        QDate versionFrom;  // of an accepted period
    };
    const Case cases[] = {
        {"old version", QDate(2018, 9, 1), QDate(2018, 9, 30), QString(), QDate(1899, 12, 31)},
        {"one day", QDate(2018, 9, 30), QDate(2018, 9, 30), QString(), QDate(1899, 12, 31)},
        {"new version", QDate(2018, 10, 1), QDate(2018, 10, 31), QString(), QDate(2018, 10, 1)},
        {"crossing by one day", QDate(2018, 9, 30), QDate(2018, 10, 1), kCrossing, QDate()},
        {"start after end", QDate(2018, 10, 2), QDate(2018, 10, 1),
         QStringLiteral("指定開始日が終了日より大きくなっています。"), QDate()},
        {"after the last version", QDate(2300, 12, 31), QDate(2301, 1, 1),
         QStringLiteral("評価有効期間エラーが発生しました。"), QDate()},
    };
    // One query serves all cases. Each case gets its own UiScript, so its messages start empty.
    db::Query q(conn());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiScript ui;
        bool focused = false;
        rpt::TMasterPeriod v;
        // The lambda only records that the check called it back.
        const bool ok = rpt::CheckDestinationPeriod(q, c.from, c.to, QStringLiteral("退院患者一覧"),
                                                    rpt::DestinationOrderMessage(), [&] { focused = true; },
                                                    nullptr, &v);
        // Every case is accepted exactly when no message is expected.
        EXPECT_EQ(ok, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty());
            EXPECT_TRUE(v.found);
            // For example, 2018-09-30..2018-09-30 lies wholly in the old version, so v.from is
            // 1899-12-31.
            EXPECT_EQ(v.from, c.versionFrom);
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].caption, QStringLiteral("退院患者一覧"));
            // Every rejection is a warning, captioned with the title passed in.
            EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
        }
        // The callback fires only for start after end, not for the crossing or out-of-version
        // cases.
        EXPECT_EQ(focused, c.from > c.to);
    }
}

// The ward forms word the order warning like the other reports.
TEST_F(DestinationTest, OrderMessageOfTheWardForms)
{
    UiScript ui;
    db::Query q(conn());
    // Called without the callback and the version output; the order text passed in is the one
    // shown.
    EXPECT_FALSE(rpt::CheckDestinationPeriod(q, QDate(2024, 5, 2), QDate(2024, 5, 1), QStringLiteral("様式"),
                                             QStringLiteral("抽出開始日が抽出終了日より大きくなっています。")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
}

TEST_F(DestinationTest, LookUps)
{
    db::Query q(conn());
    // The master is loaded once, and all look-ups below read from it with no further query.
    rpt::TDestinationMaster m;
    m.load(q);
    struct Case {
        const char *name;
        int code;
        const char *day;
        QString shortLabel;
        int shortZai;
        QString fullLabel;
        int fullZai;
        bool home;
    };
    // Code 70 reads "(10" in the old version and "(8)" from 2018-10-01. Code 20 exists only in the
    // old version, and 55 in none; misses return empty labels with ZAI 0.
    const Case cases[] = {
        {"home, new version", 0, "2018-10-01", QStringLiteral("(1)"), 0, QStringLiteral("(1)在宅（自宅及び居住系介護施設等）"), 0, true},
        {"two-digit line number", 70, "2018-09-30", QStringLiteral("(10"), 1, QStringLiteral("(10)上記を除く病院、診療所"), 1, false},
        {"renumbered", 70, "2018-10-01", QStringLiteral("(8)"), 1, QStringLiteral("(8)上記を除く病院、診療所"), 1, false},
        {"old code in the new version", 20, "2018-10-01", QString(), 0, QString(), 0, false},
        {"old code in its version", 20, "2018-09-30", QStringLiteral("(3)"), 1,
         QStringLiteral("(3)介護老人保健施設(在宅強化型施設・在宅復帰・在宅療養支援機能加算の届出なし)"), 1, false},
        {"death-like", 990, "2024-01-01", QStringLiteral("死亡"), 1, QStringLiteral("死亡時同様上記集計に含めたくない場合"), 1,
         false},
        {"unknown code", 55, "2024-01-01", QString(), 0, QString(), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The short and full look-ups take the code and the day as a yyyy-MM-dd string.
        // IsHomeReturn is judged on the short record.
        const rpt::recKbn s = rpt::ShortDestination(m, c.code, QString::fromLatin1(c.day));
        EXPECT_EQ(s.KBNNM, c.shortLabel);
        EXPECT_EQ(s.ZAI, c.shortZai);
        EXPECT_EQ(rpt::IsHomeReturn(s), c.home);
        const rpt::recKbn f = rpt::FullDestination(m, c.code, QString::fromLatin1(c.day));
        EXPECT_EQ(f.KBNNM, c.fullLabel);
        EXPECT_EQ(f.ZAI, c.fullZai);
    }
    // The 2018-10-01 version has 9 rows. The rows valid on 2018-09-30 are 11, ending with 990.
    EXPECT_EQ(m.versionRows(QStringLiteral("2018-10-01")).size(), 9);
    EXPECT_EQ(m.validRows(QStringLiteral("2018-09-30")).size(), 11);
    EXPECT_EQ(m.validRows(QStringLiteral("2018-09-30")).last().TSCD, 990);
    // Both 990 and 995 count as death-like, while 989 does not.
    EXPECT_TRUE(rpt::IsDeathLikeCode(990));
    EXPECT_TRUE(rpt::IsDeathLikeCode(995));
    EXPECT_FALSE(rpt::IsDeathLikeCode(989));
    // The file label drops the parentheses, whether or not the closing one is there. A label
    // without parentheses passes through unchanged.
    EXPECT_EQ(rpt::DestinationFileLabel(QStringLiteral("(10")), QStringLiteral("10"));
    EXPECT_EQ(rpt::DestinationFileLabel(QStringLiteral("(99)")), QStringLiteral("99"));
    EXPECT_EQ(rpt::DestinationFileLabel(QStringLiteral("死亡")), QStringLiteral("死亡"));
}

}  // namespace
}  // namespace reports3
