// The staging of the E and F files: which lines leave which rows in
// D_EFDTE, D_EFDATA and D_USEDRUG.

#include "EfFixture.h"

#include <QFile>

namespace eftest {
namespace {

// Every query orders by its key columns so rows() compares in a fixed order, and JDTE is read
// through TO_CHAR as yyyy-mm-dd text.
const QString kEfdte = QStringLiteral(
    "SELECT \"ID\",\"TAIDTE\",\"NYUDTE\",\"DTKBN\",\"SEQNO\",TO_CHAR(\"JDTE\",'YYYY-MM-DD') FROM \"RIV2\".\"D_EFDTE\""
    " ORDER BY \"ID\",\"DTKBN\",\"SEQNO\"");
const QString kEfdata = QStringLiteral(
    "SELECT \"ID\",\"DTKBN\",\"SEQNO\",\"RDCD\",TO_CHAR(\"JDTE\",'YYYY-MM-DD'),\"GAI\" FROM \"RIV2\".\"D_EFDATA\""
    " ORDER BY \"ID\",\"DTKBN\",\"SEQNO\",\"RDCD\"");
// D_USEDRUG keeps DTE as yyyyMMdd text, so it is selected as it is.
const QString kUsedrug = QStringLiteral(
    "SELECT \"ID\",\"DTE\",\"RDCD\",\"SBNM\",\"FLG0\",\"FLG1\" FROM \"RIV2\".\"D_USEDRUG\" ORDER BY \"ID\",\"DTE\",\"RDCD\"");

class StagingTest : public EfTest {
protected:
    // The edge cases of one patient (1001) in 2024.
    void stageEdgeCases()
    {
        const QDate d6(2024, 11, 6);
        // An F line with SEQNO 99, which no E line shares, to see where an unmatched F line goes.
        EfAct fMissing = act(1001, 30, 99, 150700030);
        // Of the E lines, category 12 and the raw category 93 line leave no D_EFDTE row while the
        // others leave one each; only SEQNO 5 is dated the 6th, the rest the 5th; the final empty
        // string adds a blank line that leaves nothing. Among the F lines, 13/2/150700020 appears
        // twice but is staged once.
        files({efELine(act(1001, 12, 1, 140000610)), efELine(act(1001, 13, 2, 140000610)),
               efELine(act(1001, 92, 3, 150500010)),
               // a line dropped for its category is read no further
               QStringLiteral("999\t1001\t00000000\t20241101\t93\t4"),
               efELine(act(1001, 30, 5, 190107290, d6)), efELine(act(1001, 40, 6, 620000001)),
               efELine(act(1001, 50, 7, 620000001)), efELine(act(1001, 54, 8, 620000001)),
               efELine(act(1001, 33, 9, 999999999)), efELine(act(1001, 30, 10, 150000220)), QString()},
              {efFLine(act(1001, 13, 2, 140000610)), efFLine(act(1001, 13, 2, 150700020)), efFLine(fMissing),
               efFLine(act(1001, 12, 1, 150100010)), efFLine(act(1001, 13, 2, 150700020)),
               efFLine(act(1001, 40, 6, 620000001)), efFLine(act(1001, 30, 5, 190107390))});
        stage();
    }
};

TEST_F(StagingTest, EdgeCasesOfTheActsUnderMethodII)
{
    stageEdgeCases();
    EXPECT_EQ(rows(kEfdte), (QStringList{
                                QStringLiteral("1001|00000000|20241101|13|2|2024-11-05"),
                                QStringLiteral("1001|00000000|20241101|30|5|2024-11-06"),
                                QStringLiteral("1001|00000000|20241101|30|10|2024-11-05"),
                                QStringLiteral("1001|00000000|20241101|33|9|2024-11-05"),
                                QStringLiteral("1001|00000000|20241101|40|6|2024-11-05"),
                                QStringLiteral("1001|00000000|20241101|50|7|2024-11-05"),
                                QStringLiteral("1001|00000000|20241101|54|8|2024-11-05"),
                                QStringLiteral("1001|00000000|20241101|92|3|2024-11-05"),
                            }));
    EXPECT_EQ(rows(kEfdata), (QStringList{
                                 // F line of a dropped E line: no day
                                 QStringLiteral("1001|12|1|150100010|1899-12-30|0"),
                                 // the F line repeating its E line's code adds nothing
                                 QStringLiteral("1001|13|2|140000610|2024-11-05|0"),
                                 QStringLiteral("1001|13|2|150700020|2024-11-05|0"),
                                 // leave codes from both files, in no list
                                 QStringLiteral("1001|30|5|190107290|2024-11-06|1"),
                                 QStringLiteral("1001|30|5|190107390|2024-11-06|1"),
                                 // no E line at all
                                 QStringLiteral("1001|30|99|150700030|1899-12-30|0"),
                                 // drug code in categories 50 and 54, not 40
                                 QStringLiteral("1001|50|7|620000001|2024-11-05|0"),
                                 QStringLiteral("1001|54|8|620000001|2024-11-05|0"),
                                 QStringLiteral("1001|92|3|150500010|2024-11-05|0"),
                             }));
    // November 2024 acts select the version starting 2024-10-01, which gives revision 6 with
    // MaxIdx 2.
    EXPECT_EQ(st.FYDTESTR, QDate(2024, 10, 1));
    EXPECT_EQ(st.FKptn, 6);
    EXPECT_EQ(st.MaxIdx, 2);
}

TEST_F(StagingTest, MethodITakesTheCodesOnlyItUses)
{
    setMethod(1);
    stageEdgeCases();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_EFDATA\" WHERE \"RDCD\" = 150000220 AND \"SEQNO\" = 10")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_EFDATA\"")), 10);
}

TEST_F(StagingTest, AddValueAndNumberMapping)
{
    // The add value is taken off each file's patient number: 1001001 becomes 1001, and 1000000
    // becomes 0, a row that is kept, not dropped.
    st.addValue = 1000000;
    files({efELine(act(1001001, 30, 1, 140000610)), efELine(act(1000000, 30, 2, 140000610))},
          {efFLine(act(1001001, 30, 1, 150700020))});
    stage();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"ID\",\"SEQNO\",\"RDCD\" FROM \"RIV2\".\"D_EFDATA\" ORDER BY 1,2,3")),
              (QStringList{QStringLiteral("0|2|140000610"), QStringLiteral("1001|1|140000610"), QStringLiteral("1001|1|150700020")}));

    // Customisation 2: numbers through M_IDTOSNO, an unknown one to 0.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_IDTOSNO\" (\"ID\",\"SNO\") VALUES (5551, 1001)"));
    // With intCust 2 the number is looked up in M_IDTOSNO: 5551 gives SNO 1001, and 7777, having
    // no row, is staged under 0 rather than skipped.
    st.intCust = 2;
    files({efELine(act(5551, 30, 1, 140000610)), efELine(act(7777, 30, 2, 140000610))}, {});
    stage();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"ID\",\"SEQNO\" FROM \"RIV2\".\"D_EFDTE\" ORDER BY 1,2")),
              (QStringList{QStringLiteral("0|2"), QStringLiteral("1001|1")}));
}

TEST_F(StagingTest, UsedDrugsPerPatientDayAndIngredient)
{
    const QDate d5(2024, 11, 5), d6(2024, 11, 6);
    // The 5 October row is of another month; the 20 November row is of the staged month but dated
    // by no line, and it is gone after staging, so the month is cleared before drugs are
    // registered.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_USEDRUG\" VALUES (1002,'20241005',640000003,'成分Ｂ',0,0),"
                        " (1002,'20241120',640000003,'成分Ｂ',0,0)"));
    QStringList f;
    // Under category 31 SEQNO 1 (the 5th) 640000001 comes twice and 640000002 shares ingredient A
    // with it, so the 5th keeps only 640000001 for A; under SEQNO 2 (the 6th) 640000002 is the
    // only code of A and is kept.
    for (qint64 code : {640000001, 640000001, 640000002, 640000003, 640000004, 640000005, 640000006, 640000007, 640000008})
        f << efFLine(act(1002, 31, 1, code));
    // The category 40 line repeats 640000003 on the same day, and the result still holds one row
    // for it.
    f << efFLine(act(1002, 40, 3, 640000003)) << efFLine(act(1002, 31, 2, 640000002));
    files({efELine(act(1002, 31, 1, 999999999, d5)), efELine(act(1002, 31, 2, 999999999, d6)),
           efELine(act(1002, 40, 3, 999999999, d5))},
          f);
    stage();
    EXPECT_EQ(rows(kUsedrug), (QStringList{
                                  // another month stays; this month's are registered afresh
                                  QStringLiteral("1002|20241005|640000003|成分Ｂ|0|0"),
                                  // the lowest YJS code names the ingredient; a second code of it adds nothing
                                  QStringLiteral("1002|20241105|640000001|成分Ａ|0|0"),
                                  QStringLiteral("1002|20241105|640000003|成分Ｂ|0|0"),
                                  QStringLiteral("1002|20241105|640000004||0|0"),
                                  QStringLiteral("1002|20241105|640000005|成分Ｃ|1|0"),
                                  QStringLiteral("1002|20241105|640000006|成分Ｄ|0|1"),
                                  QStringLiteral("1002|20241106|640000002|成分Ａ|0|0"),
                              }));
}

TEST_F(StagingTest, NoUsedDrugsBefore2022)
{
    // A November 2021 act selects revision 4: the E line is staged, but no used drugs are
    // registered.
    files({efELine(act(1002, 31, 1, 999999999, QDate(2021, 11, 5)))}, {efFLine(act(1002, 31, 1, 640000001))});
    stage();
    EXPECT_EQ(st.FKptn, 4);
    EXPECT_TRUE(rows(kUsedrug).isEmpty());
    EXPECT_EQ(rows(kEfdte).size(), 1);
}

// Files in UTF-8 or UTF-16 with a mark left inside them (files joined, a
// line pasted): the marks are dropped, the lines read as if they were not.
TEST_F(StagingTest, MarksInsideTheFilesAreDropped)
{
    // U+FEFF, the byte order mark character, placed where files joined or pasted together would
    // leave it.
    const QString mark(QChar(0xFEFF));
    QString e2 = efELine(act(1001, 30, 2, 150000110));
    // The mark goes right after the first tab, inside the second field, to show it is dropped from
    // the middle of a value too.
    e2.insert(e2.indexOf(QLatin1Char('\t')) + 1, mark);  // inside the data identification number
    // The second line starts with a mark and every line ends in CR LF, as in a joined file.
    const QString e = efELine(act(1001, 30, 1, 140000610)) + QStringLiteral("\r\n") + mark + e2 + QStringLiteral("\r\n");
    const QString f = mark + efFLine(act(1001, 30, 1, 150700020)) + QStringLiteral("\r\n");
    // Writes the FF FE byte order mark, then each UTF-16 code unit low byte first.
    auto utf16le = [](const QString &t) {
        QByteArray b("\xFF\xFE", 2);
        for (const QChar c : t)
            b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return b;
    };
    const struct {
        const char *name;
        QByteArray e, f;
    } cases[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF") + e.toUtf8(), QByteArray("\xEF\xBB\xBF") + f.toUtf8()},
        {"UTF-16LE", utf16le(e), utf16le(f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // files({}, {}) sets st.pathE and st.pathF; their contents are then replaced with the raw
        // bytes of the case, so the encoding is exactly the one under test.
        files({}, {});
        for (const auto &[path, bytes] : {std::pair{st.pathE, c.e}, std::pair{st.pathF, c.f}}) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        EXPECT_NO_THROW(stage());
        // The marked second line still gives patient 1001 and SEQNO 2, and the leading marks cost
        // neither file its first line.
        EXPECT_EQ(rows(kEfdata), (QStringList{QStringLiteral("1001|30|1|140000610|2024-11-05|0"),
                                              QStringLiteral("1001|30|1|150700020|2024-11-05|0"),
                                              QStringLiteral("1001|30|2|150000110|2024-11-05|0")}));
    }
}

TEST_F(StagingTest, VersionFromTheFirstLineOrToday)
{
    // Two versions cover the day: the later start wins.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_EFCONV\" (\"RDCD\",\"AB\",\"HYNO\",\"POS\",\"UNO\",\"YDTESTR\",\"YDTEEND\",\"H1ONLY\",\"BKSYU\")"
                        " VALUES (1, 0, 10, 1, 0, '2024-11-01', '2999-12-31', 0, 0)"));
    files({efELine(act(1001, 30, 1, 140000610, QDate(2024, 11, 5)))}, {});
    // The last argument is the day used when the file has no first line; 2000-01-01 shows it is
    // ignored while a dated first line exists.
    DetermineEFMasterVersion(conn(), st, ReadEFFirstLine(st.pathE), QDate(2000, 1, 1));
    EXPECT_EQ(st.versionDay, QDate(2024, 11, 5));
    // Both 2024-10-01 and 2024-11-01 cover 5 November, and the later start is chosen.
    EXPECT_EQ(st.FYDTESTR, QDate(2024, 11, 1));

    // An empty E file has no first line, so the passed 2023-02-03 decides: version 2022-10-01,
    // revision 5 with MaxIdx 1, also copied into FrecYDTE.
    files({}, {});
    EXPECT_TRUE(DetermineEFMasterVersion(conn(), st, ReadEFFirstLine(st.pathE), QDate(2023, 2, 3)));
    EXPECT_EQ(st.versionDay, QDate(2023, 2, 3));
    EXPECT_EQ(st.FYDTESTR, QDate(2022, 10, 1));
    EXPECT_EQ(st.FKptn, 5);
    EXPECT_EQ(st.MaxIdx, 1);
    EXPECT_EQ(st.FrecYDTE.YDTESTR, QDate(2022, 10, 1));
}

}  // namespace
}  // namespace eftest
