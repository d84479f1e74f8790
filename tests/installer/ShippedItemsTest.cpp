// The shipped item lists as the installer loads them: the points an answer
// is worth for telling items of each kind and revision, and the label
// patterns of every option set.

#include "InstallerFixture.h"

#include <gtest/gtest.h>

using insttest::Installer;
using testsupport::PgHarness;

namespace {

// One installed database serves the whole suite, built in SetUpTestSuite and released in
// TearDownTestSuite, since these tests only read the shipped lists.
class ShippedItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() { inst = std::make_unique<Installer>(PgHarness::instance().freshDatabase()); }
    static void TearDownTestSuite() { inst.reset(); }
    static std::unique_ptr<Installer> inst;
};
std::unique_ptr<Installer> ShippedItems::inst;

// The item valid on `day` (default revision starts): its name, its labels
// by position ("-" for a hidden one) and the most points it can give.
QString itemOn(Installer &i, int kind, int ab, int hyno, const char *day)
{
    // The WHERE clause picks one item version by kind, AB and number whose period contains day,
    // comparing dates as YYYY-MM-DD text. For example, "2023-06-01" falls in a 2022 version that
    // starts on 2022-10-01.
    const QString where = QStringLiteral(" WHERE \"BKSYU\" = %1 AND \"AB\" = %2 AND \"HYNO\" = %3"
                                         " AND TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD') <= '%4'"
                                         " AND TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD') >= '%4'")
                              .arg(kind)
                              .arg(ab)
                              .arg(hyno)
                              .arg(QLatin1String(day));
    // The aggregates run without GROUP BY, so the query always yields exactly one row. That row
    // holds the name from M_HYONM, the labels in POS order with '-' for DSPKBN 1, and the highest
    // TEN among shown options. For example, "なし/-/あり|2" means the middle option is hidden and the
    // highest point value is 2.
    const QStringList rows = i.rows(
        QStringLiteral("SELECT (SELECT \"HYNM\" FROM \"RIV2\".\"M_HYONM\"") + where
        + QStringLiteral("), STRING_AGG(CASE WHEN \"DSPKBN\" = 1 THEN '-' ELSE \"FLDNM\" END, '/' ORDER BY \"POS\"),"
                         " MAX(CASE WHEN \"DSPKBN\" = 0 THEN \"TEN\" END) FROM \"RIV2\".\"M_HYOFLD\"")
        + where);
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

TEST_F(ShippedItems, PointsOfTellingItemsByKindAndRevision)
{
    struct Case {
        const char *name;
        int kind, ab, hyno;
        const char *day;
        const char *expected;
    };
    // Each day is a mid-year date inside one revision; the item number of the same item changes
    // between revisions (60 up to 2020 and 50 from 2022 on the ward form).
    const Case cases[] = {
        // A transfusion was one point on the ward forms until 2022, two from then; the ICU form gives two.
        {"transfusion ward 2014", 0, 0, 60, "2015-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion ward 2016", 0, 0, 60, "2017-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion ward 2018", 0, 0, 60, "2019-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion ward 2020", 0, 0, 60, "2021-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion ward 2022", 0, 0, 50, "2023-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion ward 2024", 0, 0, 50, "2025-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion kind 3 2014", 3, 0, 60, "2015-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion kind 3 2016", 3, 0, 60, "2017-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion kind 3 2018", 3, 0, 60, "2019-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion kind 3 2020", 3, 0, 60, "2021-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion kind 3 2022", 3, 0, 50, "2023-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion kind 4 2014", 4, 0, 60, "2015-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion kind 4 2016", 4, 0, 60, "2017-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        {"transfusion ICU 2016", 2, 0, 70, "2017-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion ICU 2020", 2, 0, 70, "2021-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion ICU 2022", 2, 0, 60, "2023-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion ICU 2024", 2, 0, 50, "2025-06-01", "輸血や血液製剤の管理|なし/-/あり|2"},
        {"transfusion HCU 2016", 1, 0, 110, "2017-06-01", "輸血や血液製剤の管理|なし/あり/-|1"},
        // Special treatment and admission after emergency transport: two points.
        {"special treatment 2016", 0, 0, 70, "2017-06-01", "専門的な治療・処置|なし/-/あり|2"},
        {"special treatment 2022", 0, 0, 60, "2023-06-01", "専門的な治療・処置|なし/-/あり|2"},
        {"special treatment kind 3 2024", 3, 0, 60, "2025-06-01", "専門的な治療・処置|なし/-/あり|2"},
        {"emergency admission 2016", 0, 0, 80, "2017-06-01", "救急搬送後の入院|なし/-/あり|2"},
        {"emergency admission kind 3 2018", 3, 0, 80, "2019-06-01", "救急搬送後の入院|なし/-/あり|2"},
        {"emergency admission 2022", 0, 0, 70, "2023-06-01", "救急搬送後の入院（５日間）|なし/-/あり|2"},
        {"emergency admission 2024", 0, 0, 70, "2025-06-01", "救急搬送後の入院（２日間）|なし/-/あり|2"},
        // One B item of each pattern.
        {"turning over", 0, 1, 10, "2015-06-01", "寝返り|できる/何かにつかまればできる/できない|2"},
        {"sitting up", 0, 1, 20, "2015-06-01", "起き上がり|できる/できない/-|1"},
        {"keeping seated", 0, 1, 30, "2015-06-01", "座位保持|できる/支えがあればできる/できない|2"},
        {"transfer 2014", 0, 1, 40, "2015-06-01", "移乗|できる/見守り・一部介助が必要/できない|2"},
        {"eating 2014", 0, 1, 60, "2015-06-01", "食事摂取|介助なし/一部介助/全介助|2"},
        {"bed rest", 1, 1, 10, "2015-06-01", "床上安静の指示|なし/あり/-|1"},
        {"way of moving", 1, 1, 70, "2015-06-01", "移動方法|介助を要しない移動/介助を要する移動（搬送を含む）/-|1"},
        {"telling others", 1, 1, 110, "2015-06-01", "他者への意思の伝達|できる/できる時とできない時がある/できない|2"},
        {"following orders", 1, 1, 120, "2015-06-01", "診療・療養上の指示が通じる|はい/いいえ/-|1"},
        {"dangerous behaviour 2014", 1, 1, 130, "2015-06-01", "危険行動|ない/ある/-|1"},
        {"dangerous behaviour 2016", 0, 1, 70, "2017-06-01", "危険行動|ない/-/ある|2"},
        {"oral care 2016", 0, 1, 30, "2017-06-01", "口腔清潔|介助なし/介助あり/-|1"},
        {"transfer state 2020", 0, 1, 20, "2021-06-01", "移乗（患者の状態）|自立/一部介助/全介助|2"},
        {"oral care state 2020", 0, 1, 30, "2021-06-01", "口腔清潔（患者の状態）|自立/要介助/-|1"},
        {"transfer help 2020", 0, 1, 80, "2021-06-01", "移乗（介助の実施）|実施なし/実施あり/-|1"},
        // The daily-living form took the new wording with 2020.
        {"kind 4 transfer 2018", 4, 1, 60, "2019-06-01", "移乗|できる/見守り・一部介助が必要/できない|2"},
        {"kind 4 transfer 2020", 4, 1, 60, "2021-06-01", "移乗|介助なし/一部介助/全介助|2"},
        {"kind 4 transfer 2024", 4, 1, 60, "2025-06-01", "移乗|介助なし/一部介助/全介助|2"},
        {"kind 4 oral care 2018", 4, 1, 80, "2019-06-01", "口腔清潔|できる/できない/-|1"},
        {"kind 4 oral care 2022", 4, 1, 80, "2023-06-01", "口腔清潔|介助なし/介助あり/-|1"},
    };
    // The case name is printed on failure, since one loop covers every kind and revision.
    for (const Case &c : cases)
        EXPECT_EQ(itemOn(*inst, c.kind, c.ab, c.hyno, c.day), QString::fromUtf8(c.expected)) << c.name;
}

// A help text tells the same points as the option set.
TEST_F(ShippedItems, TransfusionHelpTextsTellTheirPoints)
{
    // Each row is kind, start year, and whether the help text mentions one point or two. The
    // one-point text must match the revisions whose options give 1, and the two-point text those
    // that give 2.
    EXPECT_EQ(inst->rows(QStringLiteral(
                  "SELECT \"BKSYU\", TO_CHAR(\"YDTESTR\", 'YYYY'), POSITION('（１点）' IN \"HYKIJUN\") > 0,"
                  " POSITION('（２点）' IN \"HYKIJUN\") > 0 FROM \"RIV2\".\"M_HYONM\""
                  " WHERE \"HYNM\" = '輸血や血液製剤の管理' AND \"BKSYU\" IN (0, 3, 4) AND \"AB\" = 0"
                  "   AND \"YDTESTR\" >= '2016-10-01' ORDER BY 1, 2")),
              (QStringList{"0|2016|true|false", "0|2018|true|false", "0|2020|true|false", "0|2022|false|true",
                           "0|2024|false|true", "3|2016|true|false", "3|2018|true|false", "3|2020|true|false",
                           "3|2022|false|true", "3|2024|false|true", "4|2016|true|false"}));
    // The help texts of kind 4 B items 60 and 80 from 2020-10-01 on begin with 介助なし：, matching
    // their new labels; the six rows span all those revisions.
    EXPECT_EQ(inst->count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 4 AND \"AB\" = 1"
                                         " AND \"HYNO\" IN (60, 80) AND \"YDTESTR\" >= '2020-10-01'"
                                         " AND \"HYKIJUN\" LIKE '介助なし：%'")),
              6);
}

TEST_F(ShippedItems, SeventeenLabelPatternsWithTheirCounts)
{
    // Each item version (kind, AB, number, start) is turned into its label pattern, and the
    // versions are counted per pattern, giving 17 patterns in all. COLLATE "C" orders the ties at
    // 32, 10 and 9 by byte order, so the expected order does not depend on the database's locale.
    EXPECT_EQ(inst->rows(QStringLiteral(
                  "SELECT COUNT(*), labels FROM (SELECT STRING_AGG(CASE WHEN \"DSPKBN\" = 1 THEN '-' ELSE \"FLDNM\" END,"
                  " '/' ORDER BY \"POS\") AS labels FROM \"RIV2\".\"M_HYOFLD\""
                  " GROUP BY \"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\") x GROUP BY labels ORDER BY 1 DESC, labels COLLATE \"C\"")),
              (QStringList{"307|なし/あり/-",
                           "61|なし/-/あり",
                           "48|実施なし/実施あり/-",
                           "46|介助なし/一部介助/全介助",
                           "36|自立/一部介助/全介助",
                           "32|できる/できない/-",
                           "32|できる/何かにつかまればできる/できない",
                           "28|はい/いいえ/-",
                           "19|ない/-/ある",
                           "13|できる/支えがあればできる/できない",
                           "12|自立/要介助/-",
                           "10|できる/見守り・一部介助が必要/できない",
                           "10|介助なし/介助あり/-",
                           "9|できる/できる時とできない時がある/できない",
                           "9|ない/ある/-",
                           "9|介助を要しない移動/介助を要する移動（搬送を含む）/-",
                           "2|0から4回/5回以上/-"}));
}
