// Patient and staff imports: one row per log text, the versioned write
// matrix, and a failing insert leaving nothing behind.

#include "FrmImpPeopleU.h"
#include "KanjaStore.h"
#include "ImportFixture.h"
#include "Seed.h"

namespace {

using imppeople::TKind;

// Item i of the import is mapped to combo index i + 1, which picks the (i + 1)-th CSV column;
// index 0 leaves an item unmapped, as the noTel case below relies on.
const QVector<int> kAll{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Both master tables start empty in every test, so the row lists and counts below show only what
// the imports in that test wrote.
class PeopleImportTest : public csvtest::ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKU\""));
    }
    // Writes the header plus `lines`, opens the patient or staff dialog, maps items by `cols`,
    // sets cbUpd from `upd` and imports; it returns the dialog's log texts and ignores run's
    // result, so failing cases are judged by log and tables alone.
    QStringList import(TKind kind, const QStringList &lines, bool upd = false, const QVector<int> &cols = kAll)
    {
        // The header line is always written and choose is passed head = true, so the first data
        // line is the row that the log texts call 1件目.
        const QString path = writeCsv(QStringLiteral("people.csv"),
                                      QStringList{QStringLiteral("番号,かな,氏名,性別,生年月日,郵便,住所1,住所2,TEL,携帯,FAX,MAIL,備考")}
                                          + lines);
        // Both dialogs are held through the TFrmImpPeople base, so the same init, choose and run
        // steps serve either kind.
        std::unique_ptr<TFrmImpPeople> d;
        if (kind == TKind::Patient)
            d.reset(new TFrmImpKanja);
        else
            d.reset(new TFrmImpShoku);
        d->InitImportForm();
        choose(*d, path, cols, true);
        d->cbUpd->setChecked(upd);
        run(*d);
        return d->FstrlLog;
    }
    // Each current or retired version becomes one string of the selected columns in select order,
    // with NULL shown as "-"; ordering by ID then RNO lists a number's versions oldest first.
    QStringList patients()
    {
        return testsupport::rowsOf(conn(),
                                   QStringLiteral("SELECT \"ID\", \"RNO\", \"ACTKBN\", \"DELKBN\", \"KANA\", \"NAME\", \"SEX\","
                                                  " TO_CHAR(\"BIRTH\",'YYYY-MM-DD'), \"ADR1\", \"TEL\", \"UPDUSERID\""
                                                  " FROM \"RIV2\".\"M_KANJA\" ORDER BY \"ID\", \"RNO\""),
                                   QStringLiteral("-"));
    }
    // The staff counterpart of patients(), read from M_SHOKU and ordered by SHOCD then RNO.
    QStringList staff()
    {
        return testsupport::rowsOf(conn(),
                                   QStringLiteral("SELECT \"SHOCD\", \"RNO\", \"ACTKBN\", \"DELKBN\", \"SHOKNM\", \"SHONM\", \"SEX\","
                                                  " TO_CHAR(\"BIRTH\",'YYYY-MM-DD'), \"ADR1\", \"TEL\", \"UPDUSERID\""
                                                  " FROM \"RIV2\".\"M_SHOKU\" ORDER BY \"SHOCD\", \"RNO\""),
                                   QStringLiteral("-"));
    }
};

// A line of 13 fields from the ones that matter.
QString line(const QString &no, const QString &name, const QString &sex = QStringLiteral("0"),
             const QString &birth = QStringLiteral("1950/1/2"), const QString &kana = QStringLiteral("かな"),
             const QString &adr1 = QString(), const QString &tel = QString())
{
    // The 13 fields follow the header's order; the postcode, address 2, mobile, FAX, mail and note
    // fields are always empty, and an empty QString gives an empty field.
    return QStringList{no, kana, name, sex, birth, QString(), adr1, QString(), tel, QString(), QString(), QString(), QString()}
        .join(QLatin1Char(','));
}

// One single-line import and the only log text it must produce; the loop below also checks that a
// rejected line writes no row and an accepted one writes exactly one.
struct LogCase {
    const char *name;
    TKind kind;
    QString line;
    QString log;  // empty: accepted
};

// Each bad item yields exactly one log text and no row, and the boundary values (50 characters,
// trimmed sex, staff without birth) are accepted.
TEST_F(PeopleImportTest, OneRowPerLogText)
{
    // 50 and 51 characters bracket the length limit that the kana and name cases test.
    const QString c50(50, QChar(u'あ')), c51(51, QChar(u'あ'));
    // Holds six comma-separated fields where the header maps thirteen columns, which drives the
    // short-line case.
    const QString fields13 = QStringLiteral("1,か,名,0,1950/1/2,");
    // Starts from the default line and replaces item `item` (0-based, header order); the split is
    // exact because no default field contains a comma.
    auto with = [&](int item, const QString &value) {
        QStringList f = line(QStringLiteral("1"), QStringLiteral("名")).split(QLatin1Char(','));
        f[item] = value;
        return f.join(QLatin1Char(','));
    };
    // Patient and staff differ on purpose in some pairs: an empty birth date is rejected for a
    // patient but accepted for staff, and a staff name of blanks counts as empty once trimmed.
    const LogCase cases[] = {
        {"patient number", TKind::Patient, with(0, QStringLiteral("A")), QStringLiteral("1件目の患者番号が数値ではありません。（A）")},
        {"staff number", TKind::Staff, with(0, QStringLiteral("A")), QStringLiteral("1件目の職員番号が数値ではありません。（A）")},
        {"patient zero", TKind::Patient, with(0, QStringLiteral("0")), QStringLiteral("1件目の患者番号が不正です。（0）")},
        {"staff negative", TKind::Staff, with(0, QStringLiteral("-3")), QStringLiteral("1件目の職員番号が不正です。（-3）")},
        {"kana 51", TKind::Patient, with(1, c51), QStringLiteral("1件目のかなが長すぎます。（") + c51 + QStringLiteral("）")},
        {"name empty", TKind::Patient, with(2, QString()), QStringLiteral("1件目の氏名が未入力です。")},
        {"staff name empty", TKind::Staff, with(2, QStringLiteral("  ")), QStringLiteral("1件目の職員名が未入力です。")},
        {"name 50", TKind::Patient, with(2, c50), QString()},
        {"name 51", TKind::Patient, with(2, c51), QStringLiteral("1件目の氏名名が長すぎます。（") + c51 + QStringLiteral("）")},
        {"staff name 51", TKind::Staff, with(2, c51), QStringLiteral("1件目の職員名が長すぎます。（") + c51 + QStringLiteral("）")},
        {"sex with blanks", TKind::Patient, with(3, QStringLiteral(" 1 ")), QString()},
        {"sex 2", TKind::Patient, with(3, QStringLiteral("2")), QStringLiteral("1件目の性別が0又は1ではありません。（2）")},
        {"sex 男", TKind::Staff, with(3, QStringLiteral("男")), QStringLiteral("1件目の性別が0又は1ではありません。（男）")},
        {"patient birth empty", TKind::Patient, with(4, QString()), QStringLiteral("1件目の生年月日が未入力です。")},
        {"staff birth empty", TKind::Staff, with(4, QString()), QString()},
        {"birth 2024/2/30", TKind::Patient, with(4, QStringLiteral("2024/2/30")), QStringLiteral("1件目の生年月日が不正です。（2024/2/30）")},
        {"staff birth 2024/2/30", TKind::Staff, with(4, QStringLiteral("2024/2/30")), QStringLiteral("1件目の生年月日が不正です。（2024/2/30）")},
        {"postcode 11", TKind::Patient, with(5, QStringLiteral("123-456789x")), QStringLiteral("1件目の郵便番号が長すぎます。（123-456789x）")},
        {"address 1 61", TKind::Patient, with(6, QString(61, QChar(u'住'))), QStringLiteral("1件目の住所１が長すぎます。（") + QString(61, QChar(u'住')) + QStringLiteral("）")},
        {"address 2 61", TKind::Staff, with(7, QString(61, QChar(u'住'))), QStringLiteral("1件目の住所２が長すぎます。（") + QString(61, QChar(u'住')) + QStringLiteral("）")},
        {"tel 21", TKind::Patient, with(8, QString(21, QLatin1Char('1'))), QStringLiteral("1件目のTELが長すぎます。（") + QString(21, QLatin1Char('1')) + QStringLiteral("）")},
        {"mobile 21", TKind::Patient, with(9, QString(21, QLatin1Char('2'))), QStringLiteral("1件目の携帯番号が長すぎます。（") + QString(21, QLatin1Char('2')) + QStringLiteral("）")},
        {"fax 21", TKind::Staff, with(10, QString(21, QLatin1Char('3'))), QStringLiteral("1件目のFAXが長すぎます。（") + QString(21, QLatin1Char('3')) + QStringLiteral("）")},
        {"mail 51", TKind::Patient, with(11, QString(51, QLatin1Char('m'))), QStringLiteral("1件目のMAILが長すぎます。（") + QString(51, QLatin1Char('m')) + QStringLiteral("）")},
        {"note 129", TKind::Staff, with(12, QString(129, QChar(u'備'))), QStringLiteral("1件目の備考が長すぎます。（") + QString(129, QChar(u'備')) + QStringLiteral("）")},
        {"short line", TKind::Patient, fields13, QStringLiteral("1件目の項目数が不足しています。")},
    };
    // Both tables are cleared on each pass so the count below holds only this case's row,
    // whichever kind it imports.
    for (const LogCase &c : cases) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKU\""));
        const QStringList log = import(c.kind, {c.line});
        EXPECT_EQ(log, c.log.isEmpty() ? QStringList() : QStringList{c.log}) << c.name;
        const int written = count(c.kind == TKind::Patient ? QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\"")
                                                           : QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SHOKU\""));
        EXPECT_EQ(written, c.log.isEmpty() ? 1 : 0) << c.name;
    }
}

// The versioned write matrix: a number is either new, skipped, left alone when unchanged, or
// retired with a new version whose RNO is one higher.
TEST_F(PeopleImportTest, PatientWriteMatrix)
{
    // New patient, values trimmed, sex " 1 " stored as 1.
    EXPECT_TRUE(import(TKind::Patient, {line(QStringLiteral(" 7 "), QStringLiteral(" 山田 "), QStringLiteral(" 1 "),
                                             QStringLiteral("1950/01/02"), QStringLiteral("やまだ"), QStringLiteral("東京"),
                                             QStringLiteral("03-1"))})
                    .isEmpty());
    // " 7 " is trimmed to 7, 1950/01/02 is stored as 1950-01-02, and a first version is current
    // (ACTKBN 1) with no UPDUSERID.
    const QString v1 = QStringLiteral("7|1|1|0|やまだ|山田|1|1950-01-02|東京|03-1|-");
    EXPECT_EQ(patients(), QStringList{v1});
    // Known patient, cbUpd off: neither written nor logged.
    EXPECT_TRUE(import(TKind::Patient, {line(QStringLiteral("7"), QStringLiteral("山田"), QStringLiteral("1"),
                                             QStringLiteral("1950/1/2"), QStringLiteral("やまだ"), QStringLiteral("大阪"))})
                    .isEmpty());
    // Even with a changed address, the known number is neither updated nor reported when cbUpd is
    // off.
    EXPECT_EQ(patients(), QStringList{v1});
    // cbUpd on, identical line: no new version.
    import(TKind::Patient, {line(QStringLiteral("7"), QStringLiteral("山田"), QStringLiteral("1"), QStringLiteral("1950/1/2"),
                                 QStringLiteral("やまだ"), QStringLiteral("東京"), QStringLiteral("03-1"))},
           true);
    // An unchanged line with cbUpd on neither adds a version nor stamps the current one.
    EXPECT_EQ(patients(), QStringList{v1});
    // cbUpd on, address changed: retired and RNO + 1.
    import(TKind::Patient, {line(QStringLiteral("7"), QStringLiteral("山田"), QStringLiteral("1"), QStringLiteral("1950/1/2"),
                                 QStringLiteral("やまだ"), QStringLiteral("大阪"), QStringLiteral("03-1"))},
           true);
    // Retiring sets ACTKBN 0 and stamps UPDUSERID on the old version; the new version takes RNO 1
    // + 1 = 2 and has no UPDUSERID.
    EXPECT_EQ(patients(), (QStringList{QStringLiteral("7|1|0|0|やまだ|山田|1|1950-01-02|東京|03-1|admin"),
                                       QStringLiteral("7|2|1|0|やまだ|山田|1|1950-01-02|大阪|03-1|-")}));
    // A file without the telephone column: the unmapped item compares as
    // empty and the new version has no number.
    QVector<int> noTel = kAll;
    // Index 8 is the TEL item (number, kana, name, sex, birth, postcode, address 1, address 2,
    // TEL); unmapping it makes TEL compare empty against the stored "03-1", so the row counts as
    // changed.
    noTel[8] = 0;
    import(TKind::Patient, {line(QStringLiteral("7"), QStringLiteral("山田"), QStringLiteral("1"), QStringLiteral("1950/1/2"),
                                 QStringLiteral("やまだ"), QStringLiteral("大阪"), QStringLiteral("03-1"))},
           true, noTel);
    // RNO 3 is current with TEL NULL (shown "-"), although the line still carries 03-1.
    EXPECT_EQ(patients().last(), QStringLiteral("7|3|1|0|やまだ|山田|1|1950-01-02|大阪|-|-"));
}

// Number 8 has one retired version and one current version marked deleted; with cbUpd off it is
// still imported, so such a number is not treated as known.
TEST_F(PeopleImportTest, NumberWhoseVersionsAreAllDeletedIsImportedAsNew)
{
    testsupport::insertRow(conn(), QStringLiteral("M_KANJA"),
                           {{QStringLiteral("ID"), 8}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 0},
                            {QStringLiteral("NAME"), QStringLiteral("旧")}, {QStringLiteral("DELKBN"), 0}});
    testsupport::insertRow(conn(), QStringLiteral("M_KANJA"),
                           {{QStringLiteral("ID"), 8}, {QStringLiteral("RNO"), 2}, {QStringLiteral("ACTKBN"), 1},
                            {QStringLiteral("NAME"), QStringLiteral("旧")}, {QStringLiteral("DELKBN"), 1}});
    EXPECT_TRUE(import(TKind::Patient, {line(QStringLiteral("8"), QStringLiteral("新"))}).isEmpty());
    // Numbering continues after the highest existing RNO (2 + 1 = 3), and the line's defaults fill
    // the new version.
    EXPECT_EQ(patients().last(), QStringLiteral("8|3|1|0|かな|新|0|1950-01-02|-|-|-"));
}

// A UTF-8 file with a second mark at the start of a later line (two files
// joined) or inside a value: the mark is no part of the stored reading or name.
TEST_F(PeopleImportTest, MarksInsideAUtf8FileAreNotStored)
{
    // The header order differs from the item order, the third line starts with a mark, and the
    // fourth has marks inside the name and before the number.
    const QString text = QStringLiteral("かな,氏名,番号,性別,生年月日\r\n"
                                        "やまだ,山田,1,0,1950/1/2\r\n"
                                        "\uFEFFすずき,鈴木,2,0,1950/1/2\r\n"
                                        "たなか,田\uFEFF中,\uFEFF3,0,1950/1/2\r\n");
    // The file opens with the three UTF-8 mark bytes, followed by the text holding three more
    // marks.
    const QString path = writeBytes(QStringLiteral("joined.csv"), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    TFrmImpKanja d;
    d.InitImportForm();
    // Number from column 3, kana from 1, name from 2, sex from 4 and birth from 5; the other eight
    // items stay at index 0 and are unmapped.
    choose(d, path, {3, 1, 2, 4, 5}, true);
    // On failure the log texts, joined by '|', are printed beside the assertion.
    EXPECT_TRUE(run(d)) << d.FstrlLog.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(patients(), (QStringList{QStringLiteral("1|1|1|0|やまだ|山田|0|1950-01-02|-|-|-"),
                                       QStringLiteral("2|1|1|0|すずき|鈴木|0|1950-01-02|-|-|-"),
                                       QStringLiteral("3|1|1|0|たなか|田中|0|1950-01-02|-|-|-")}));
}

// With cbUpd on, the second line of number 5 is compared with the version the first line just
// wrote, so one file yields two versions.
TEST_F(PeopleImportTest, OneNumberTwiceInAFileGivesTwoVersions)
{
    import(TKind::Staff, {line(QStringLiteral("5"), QStringLiteral("佐藤"), QStringLiteral("0"), QString()),
                          line(QStringLiteral("5"), QStringLiteral("佐藤"), QStringLiteral("1"), QStringLiteral("1980/5/6"))},
           true);
    // The first version has no birth (accepted for staff, shown "-"); it is retired and stamped,
    // and the second version is current with RNO 2.
    EXPECT_EQ(staff(), (QStringList{QStringLiteral("5|1|0|0|かな|佐藤|0|-|-|-|admin"),
                                    QStringLiteral("5|2|1|0|かな|佐藤|1|1980-05-06|-|-|-")}));
    // Without cbUpd the second line of the number is skipped.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKU\""));
    import(TKind::Staff, {line(QStringLiteral("5"), QStringLiteral("佐藤")), line(QStringLiteral("5"), QStringLiteral("加藤"))});
    // With cbUpd off the first line makes 5 known, so 加藤 from the second line is not written and
    // 佐藤 stays.
    EXPECT_EQ(staff(), QStringList{QStringLiteral("5|1|1|0|かな|佐藤|0|1950-01-02|-|-|-")});
}

// A refused insert in the middle of the file undoes the whole import, including the rows written
// before it.
TEST_F(PeopleImportTest, FailingInsertLeavesNothing)
{
    // The trigger function raises for ID 9 only, so the rows for 1 and 2 get written first and
    // then have to be rolled back.
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".refuse9() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN IF NEW.\"ID\" = 9 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$"));
    exec(QStringLiteral("CREATE TRIGGER refuse9 BEFORE INSERT ON \"RIV2\".\"M_KANJA\""
                        " FOR EACH ROW EXECUTE FUNCTION \"RIV2\".refuse9()"));
    // Patient 1 exists beforehand, so the first line is an update (cbUpd is on below) and the
    // second a new number.
    testsupport::insertPatient(conn(), 1, QStringLiteral("もと"), QStringLiteral("元"));
    import(TKind::Patient, {line(QStringLiteral("1"), QStringLiteral("変更")), line(QStringLiteral("2"), QStringLiteral("新")),
                            line(QStringLiteral("9"), QStringLiteral("拒否"))},
           true);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("更新に失敗しました。"));
    // Patient 1 keeps only its original version and patient 2 is absent, so the update and the
    // insert both went back with the refused row.
    EXPECT_EQ(patients(), QStringList{QStringLiteral("1|1|1|0|もと|元|0|1950-01-01|-|-|-")});
}

// WriteRecord in an open transaction must take the transaction-level advisory lock keyed on
// hashtext('RIV2.M_SHOKU') and the staff number; this test pins that key.
TEST_F(PeopleImportTest, SaveOfOneNumberWaitsForTheImportsLock)
{
    // The import holds the lock of staff 5 inside its transaction; a second
    // workstation's lock of the same number has to wait.
    conn().beginTrans();
    imppeople::Trec r;
    r.ID = 5;
    r.NAME = QStringLiteral("佐藤");
    EXPECT_TRUE(imppeople::WriteRecord(conn(), TKind::Staff, r, true));
    auto other = secondConnection();
    db::Query o(*other);
    // pg_try_advisory_xact_lock returns at once instead of waiting, so false means another session
    // holds the key.
    o.add(QStringLiteral("SELECT pg_try_advisory_xact_lock(hashtext('RIV2.M_SHOKU'), 5) AS \"L\""));
    EXPECT_FALSE(o.open().value(QStringLiteral("L")).toBool());
    // Rolling back ends the import's transaction, which releases its transaction-level lock, so
    // the second try succeeds.
    conn().rollbackTrans();
    EXPECT_TRUE(o.open().value(QStringLiteral("L")).toBool());
}

// A master-screen save on another connection returns Locked while the import's transaction holds
// patient 7, and Done after it commits.
TEST_F(PeopleImportTest, PatientMasterSaveIsRefusedWhileAnImportHoldsTheNumber)
{
    testsupport::insertPatient(conn(), 7, QStringLiteral("もと"), QStringLiteral("元"));
    conn().beginTrans();
    imppeople::Trec r;
    r.ID = 7;
    r.NAME = QStringLiteral("新");
    EXPECT_TRUE(imppeople::WriteRecord(conn(), TKind::Patient, r, true));
    auto other = secondConnection();
    people::TPersonInput in;
    in.code = 7;
    in.name = QStringLiteral("画面");
    EXPECT_EQ(kanja::SavePatient(*other, in, QStringLiteral("other")), kanja::TWrite::Locked);
    conn().commitTrans();
    // After the commit exactly one current version of 7 exists, the one the import wrote.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 7 AND \"ACTKBN\" = 1")), 1);
    EXPECT_EQ(kanja::SavePatient(*other, in, QStringLiteral("other")), kanja::TWrite::Done);
    // After the screen's save there is still only one current version of 7.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 7 AND \"ACTKBN\" = 1")), 1);
}

}  // namespace
