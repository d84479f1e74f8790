// The derived flags, the checks before a save, the rate and the default
// period of the oral-intake cases.

#include "IntakeFixture.h"

#include <gtest/gtest.h>

using namespace oraltest;
using ksk::TIntakeCase;

namespace {

// Unit tests for the oral-intake rules without a database: flags derived from the dates, the rate
// formula and its text, and the default period. After these, IntakeStoreTest uses the seeded
// database to check stored columns, the order of the checks before a save, and the period counts
// and row categories. d only shortens dates in the case tables.
QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST(IntakeFlags, MonthsEndOnTheLastDayAndDaysCompareWhole)
{
    struct Case {
        const char *name;
        QDate IDTE, SDTE, KDTE, DDTE;
        int B3, B4, B5, B9;
    };
    // B4 is set by a removal strictly before IDTE + 1 month, and B9 by one before IDTE + 12
    // months. B3 is set by a death before IDTE + 12 months, unless a removal is given. B5 is set
    // by a referral on or after IDTE + 12 months. Month steps clamp to the month's last day, so
    // 2024-02-29 plus a year is 2025-02-28.
    const Case cases[] = {
        // IDTE+1 is 2024-02-29 and the test is strictly before.
        {"removal on IDTE+1 month", d(2024, 1, 31), {}, d(2024, 2, 29), {}, 0, 0, 0, 1},
        {"removal a day earlier", d(2024, 1, 31), {}, d(2024, 2, 28), {}, 0, 1, 0, 1},
        {"removal on IDTE+12", d(2023, 5, 10), {}, d(2024, 5, 10), {}, 0, 0, 0, 0},
        {"death the day before IDTE+12", d(2023, 5, 10), {}, {}, d(2024, 5, 9), 1, 0, 0, 0},
        {"death on IDTE+12", d(2023, 5, 10), {}, {}, d(2024, 5, 10), 0, 0, 0, 0},
        {"a removal clears the death flag", d(2023, 5, 10), {}, d(2023, 8, 1), d(2023, 9, 1), 0, 0, 0, 1},
        {"referral on IDTE+12", d(2023, 5, 10), d(2024, 5, 10), {}, {}, 0, 0, 1, 0},
        {"referral a day earlier", d(2023, 5, 10), d(2024, 5, 9), {}, {}, 0, 0, 0, 0},
        {"leap day plus a year", d(2024, 2, 29), {}, {}, d(2025, 2, 27), 1, 0, 0, 0},
        {"leap day plus a year, on it", d(2024, 2, 29), {}, {}, d(2025, 2, 28), 0, 0, 0, 0},
        {"own case, nothing given", d(2024, 4, 1), {}, {}, {}, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TIntakeCase k;
        k.IDTE = c.IDTE;
        k.SDTE = c.SDTE;
        k.KDTE = c.KDTE;
        k.DDTE = c.DDTE;
        const ksk::TIntakeFlags f = ksk::DeriveIntakeFlags(k);
        EXPECT_EQ(f.B3, c.B3) << c.name;
        EXPECT_EQ(f.B4, c.B4) << c.name;
        EXPECT_EQ(f.B5, c.B5) << c.name;
        EXPECT_EQ(f.B9, c.B9) << c.name;
    }
}

// The rate is (⑨ − B) / (A − B), rounded half up to hundredths from exact values and printed as 割
// and 分 in full-width digits. For example, 23/40 = 0.575 becomes 5割8分, (4569 − 2)/(10002 − 2) =
// 0.4567 becomes 4割6分, and (77 − 200)/1000 = −0.123 becomes −1割2分.
TEST(IntakeRate, ExactHalvesAndTheSign)
{
    struct Case {
        const char *name;
        int A, B, n9;
        const char *result;
    };
    const Case cases[] = {
        {"half", 10, 2, 6, "５ 割　　０ 分"},
        {"0.4567", 10002, 2, 4569, "４ 割　　６ 分"},
        {"A = B", 5, 5, 3, "０ 割　　０ 分"},
        {"one", 10, 2, 10, "１０ 割　　０ 分"},
        {"negative", 1200, 200, 77, "－１ 割　　２ 分"},
        // 0.575 in binary floating point would print 5割7分.
        {"23 of 40", 40, 0, 23, "５ 割　　８ 分"},
        {"four digits", 2, 0, 25, "１２５ 割　　０ 分"},
    };
    for (const Case &c : cases) {
        ksk::TIntakeCounts k;
        // A is referred + own, and B sums b[0..5] (③ to ⑧). So setting own and b[0] alone sets A
        // and B, and b[6] is ⑨.
        k.own = c.A;
        k.b[0] = c.B;
        k.b[6] = c.n9;
        EXPECT_EQ(ksk::IntakeRateLine(ksk::IntakeRecoveryRate(k)),
                  QStringLiteral("（ ⑨ － Ｂ ） ／ （ Ａ － Ｂ ） ＝　　") + QString::fromUtf8(c.result))
            << c.name;
    }
}

TEST(IntakePeriod, ThreeWholeMonthsBeforeTheServerMonth)
{
    QDate from, to;
    // The period spans the three whole months before the given date's month, crossing the year
    // when needed: a date in January gives October to December of the year before.
    ksk::IntakeDefaultPeriod(d(2024, 6, 15), from, to);
    EXPECT_EQ(from, d(2024, 3, 1));
    EXPECT_EQ(to, d(2024, 5, 31));
    ksk::IntakeDefaultPeriod(d(2024, 1, 10), from, to);
    EXPECT_EQ(from, d(2023, 10, 1));
    EXPECT_EQ(to, d(2023, 12, 31));
}

class IntakeStoreTest : public IntakeTest {};

// Case numbers are given in insertion order, 1 then 2. An own case stores SKBN 0, takes DTE from
// IDTE, and writes missing dates as 1899-12-30. The referred case stores SKBN 1, takes DTE from
// SDTE, and sets KUMU 1 for its removal. B5 is 1 because 2024-04-20 is after 2023-01-05 + 12
// months, and B9 is 0 because 2024-04-25 is not before that date.
TEST_F(IntakeStoreTest, OwnAndReferredCasesStoreTheirReferenceDate)
{
    TIntakeCase own = IntakeTest::own(1, d(2024, 4, 10));
    own.JKBN = 1;
    const int a = addCase(own);
    TIntakeCase ref = IntakeTest::own(2, d(2023, 1, 5));
    ref.SDTE = d(2024, 4, 20);
    ref.KDTE = d(2024, 4, 25);
    const int b = addCase(ref);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(row(a, QStringLiteral("\"SKBN\"||' '||TO_CHAR(\"SDTE\",'YYYY-MM-DD')||' '||TO_CHAR(\"DTE\",'YYYY-MM-DD')"
                                    "||' '||\"KUMU\"||' '||TO_CHAR(\"KDTE\",'YYYY-MM-DD')||' '||\"JKBN\"")),
              QStringLiteral("0 1899-12-30 2024-04-10 0 1899-12-30 1"));
    EXPECT_EQ(row(b, QStringLiteral("\"SKBN\"||' '||TO_CHAR(\"SDTE\",'YYYY-MM-DD')||' '||TO_CHAR(\"DTE\",'YYYY-MM-DD')"
                                    "||' '||\"KUMU\"||' '||TO_CHAR(\"KDTE\",'YYYY-MM-DD')||' '||\"B5\"||\"B9\"")),
              QStringLiteral("1 2024-04-20 2024-04-20 1 2024-04-25 10"));
    // Read back as entered: the zero dates are "not given".
    db::Query q(conn());
    TIntakeCase back;
    // Reading back turns the 1899-12-30 dates into invalid QDates.
    ASSERT_TRUE(ksk::LockIntakeCase(q, b, back));
    EXPECT_EQ(back.SDTE, d(2024, 4, 20));
    EXPECT_FALSE(back.DDTE.isValid());
    ASSERT_TRUE(ksk::LockIntakeCase(q, a, back));
    EXPECT_FALSE(back.SDTE.isValid());
    EXPECT_FALSE(back.KDTE.isValid());
}

TEST_F(IntakeStoreTest, ChecksInOrderWithEqualDatesAccepted)
{
    addCase(own(1, d(2024, 4, 10)));
    struct Case {
        const char *name;
        int ID;
        QDate IDTE, SDTE, KDTE, DDTE;
        ksk::TIntakeField focus;
        const char *message;  // empty: accepted
    };
    const QDate I = d(2024, 5, 1);
    // The checks run in this order, and the first failure returns its message and the field to
    // focus. A death is compared with the latest of the earlier dates given. Equal dates pass.
    const Case cases[] = {
        {"no number", 0, I, {}, {}, {}, ksk::TIntakeField::ID, "患者番号未入力です。"},
        {"unknown patient", 9, I, {}, {}, {}, ksk::TIntakeField::ID, "存在しない患者番号です。"},
        {"same patient and day", 1, d(2024, 4, 10), {}, {}, {}, ksk::TIntakeField::ID, "この患者は既に登録されています。"},
        {"referral before", 1, I, I.addDays(-1), {}, {}, ksk::TIntakeField::SDTE, "紹介日が胃瘻造設日より前になっています。"},
        {"removal before", 1, I, {}, I.addDays(-1), {}, ksk::TIntakeField::KDTE, "抜去日が胃瘻造設日より前になっています。"},
        {"removal before referral", 1, I, I.addDays(5), I.addDays(4), {}, ksk::TIntakeField::KDTE,
         "抜去日が紹介日より前になっています。"},
        {"death before removal", 1, I, {}, I.addDays(9), I.addDays(8), ksk::TIntakeField::DDTE,
         "死亡日が上部項目で指定した日より前になっています。"},
        {"death before referral", 1, I, I.addDays(3), {}, I.addDays(2), ksk::TIntakeField::DDTE,
         "死亡日が上部項目で指定した日より前になっています。"},
        {"all equal", 1, I, I, I, I, ksk::TIntakeField::None, ""},
        {"same patient, another day", 1, d(2024, 4, 11), {}, {}, {}, ksk::TIntakeField::None, ""},
    };
    db::Query q(conn());
    for (const Case &c : cases) {
        TIntakeCase k;
        k.ID = c.ID;
        k.IDTE = c.IDTE;
        k.SDTE = c.SDTE;
        k.KDTE = c.KDTE;
        k.DDTE = c.DDTE;
        const ksk::TIntakeCheck r = ksk::CheckIntakeCase(q, k);
        // An empty message in the table means the case is accepted.
        EXPECT_EQ(r.ok, *c.message == 0) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(int(r.focus), int(c.focus)) << c.name;
    }
    // A correction does not meet itself.
    TIntakeCase self = own(1, d(2024, 4, 10));
    // This case carries the stored case's own number, so the duplicate check skips it.
    self.KNO = 1;
    EXPECT_TRUE(ksk::CheckIntakeCase(q, self).ok);
}

TEST_F(IntakeStoreTest, CountsAndCategoriesOfAPeriod)
{
    // The death within a year counts under ③, and B7 adds ⑦ to the counts, yet the row's category
    // is 3.
    TIntakeCase died = own(1, d(2024, 3, 5));
    died.DDTE = d(2024, 6, 1);
    died.B7 = true;  // the lower category wins
    addCase(died);
    TIntakeCase refNoTherapy = own(2, d(2022, 1, 1));
    refNoTherapy.SDTE = d(2024, 4, 2);
    refNoTherapy.JKBN = 0;
    addCase(refNoTherapy);
    TIntakeCase back = own(2, d(2024, 5, 1));
    back.KDTE = d(2024, 5, 20);
    addCase(back);
    // This case's IDTE of 2024-06-01 is outside the period, so it is neither counted nor listed.
    addCase(own(1, d(2024, 6, 1)));  // outside the period

    db::Query q(conn());
    const ksk::TIntakeCounts c = ksk::CountIntakeCategories(q, d(2024, 3, 1), d(2024, 5, 31));
    EXPECT_EQ(c.referred, 1);
    EXPECT_EQ(c.own, 2);
    EXPECT_EQ(c.A(), 3);
    const int expected[7] = {1, 1, 1, 0, 1, 0, 1};  // ③..⑨
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c.b[i], expected[i]) << i + 3;
    // B sums ③ to ⑧ (1 + 1 + 1 + 0 + 1 + 0 = 4) and leaves ⑨ out.
    EXPECT_EQ(c.B(), 4);

    const QVector<ksk::TIntakeRow> rows = ksk::CollectIntakeCases(q, d(2024, 3, 1), d(2024, 5, 31));
    ASSERT_EQ(rows.size(), 3);
    // By IDTE: the referred case introduced in 2022 comes first.
    EXPECT_EQ(rows[0].KNO, 2);
    EXPECT_EQ(rows[0].category, 5);
    EXPECT_EQ(rows[1].KNO, 1);
    EXPECT_EQ(rows[1].category, 3);
    EXPECT_EQ(rows[1].AGE, 74);
    EXPECT_EQ(rows[2].category, 4);
}

}  // namespace
