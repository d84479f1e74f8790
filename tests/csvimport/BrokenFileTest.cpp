// Broken files on every CSV import: each gives its message or its log line,
// writes nothing it should not and never ends the program. Text that looks
// like SQL is a value like any other.

#include "Codec.h"
#include "FrmImpNTdataU.h"
#include "FrmImpPeopleU.h"
#include "FrmImpShokinU.h"
#include "ImportFixture.h"
#include "Seed.h"

namespace {

// Picks both the dialog under test and the query that counts its table.
enum class TImp { Patient, Staff, Assignment, Admission };

const QString kEnd = QStringLiteral("取込終了しました。");
const QString kLogShown = QStringLiteral("取込時にエラーがありました。エラーログを表示します。");
const QString kEmpty = QStringLiteral("空データです。");
// Shown when the bytes do not decode as CP932; choosing the file is then refused.
const QString kNotCp932 = QStringLiteral("文字コードがCP932（Shift_JIS）ではないため読み込めません。");
// Shown when the run is started with no file chosen, for example after the choice was refused.
const QString kNoFile = QStringLiteral("CSVファイルが指定されていません。");

// Encodes test text as CP932 and fails the test if any character cannot be encoded.
QByteArray cp932(const QString &text)
{
    const codec::EncodeResult r = codec::toCp932(text);
    EXPECT_TRUE(r.ok) << text.toStdString();
    return r.bytes;
}

// Lines in CP932, each ended by CR LF.
QByteArray lines(const QStringList &l)
{
    QByteArray out;
    for (const QString &s : l)
        out += cp932(s) + "\r\n";
    return out;
}

// The 13-item people header, used by both the patient and the staff cases.
const QString kPeopleHead = QStringLiteral("番号,かな,氏名,性別,生年月日,郵便,住所1,住所2,TEL,携帯,FAX,MAIL,備考");
const QString kAssignHead = QStringLiteral("職員,病棟,開始,終了");
const QString kStayHead = QStringLiteral("患者番号,入退区分,病棟,病室,診療科,日時,種別,除外,備考,死亡,退院先");

// A 13-field people line with sex 0; the number, name, birth date and note are fields 1, 3, 5 and
// 13.
QString person(const QString &no, const QString &name = QStringLiteral("山田"), const QString &birth = QStringLiteral("1950/1/2"),
               const QString &note = QString())
{
    return QStringList{no, QStringLiteral("やまだ"), name, QStringLiteral("0"), birth, QString(), QString(), QString(),
                       QString(), QString(), QString(), QString(), note}
        .join(QLatin1Char(','));
}

struct Case {
    const char *name;
    TImp imp;
    QByteArray bytes;  // the whole file; its first line is a header
    QStringList texts;  // messages of choosing the file and running it
    QStringList log;
    int written;  // rows of the import's table afterwards (it starts empty)
};

class BrokenFileTest : public csvtest::ImportTest {
protected:
    // Empties every table the four imports touch, then seeds the master rows that the stay and
    // assignment lines refer to.
    void SetUp() override
    {
        ImportTest::SetUp();
        for (const char *t : {"M_KANJA", "M_SHOKU", "M_SHOKIN", "M_BYOTO", "M_ROOM", "M_KA", "D_NTDATA"})
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"%1\"").arg(QLatin1String(t)));
        testsupport::insertWard(conn(), 1, QStringLiteral("東病棟"));
        testsupport::insertRoom(conn(), 1, 101, QStringLiteral("101"));
        testsupport::insertDept(conn(), 1, QStringLiteral("内科"), QStringLiteral("内"));
        // Patient 500 and staff 10 for the stay and assignment files; the
        // people imports count their rows beyond them.
        testsupport::insertPatient(conn(), 500, QStringLiteral("すずき"), QStringLiteral("鈴木"));
        testsupport::insertRow(conn(), QStringLiteral("M_SHOKU"),
                               {{QStringLiteral("SHOCD"), 10}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
                                {QStringLiteral("SHONM"), QStringLiteral("職員")}, {QStringLiteral("SEX"), 0},
                                {QStringLiteral("DELKBN"), 0}});
    }

    // Each import's dialog, handled through TFrmImpBase.
    std::unique_ptr<TFrmImpBase> dialog(TImp imp)
    {
        switch (imp) {
        case TImp::Patient: return std::make_unique<TFrmImpKanja>();
        case TImp::Staff: return std::make_unique<TFrmImpShoku>();
        case TImp::Assignment: return std::make_unique<TFrmImpShokin>();
        case TImp::Admission: return std::make_unique<TFrmImpNTdata>();
        }
        return nullptr;
    }
    // Counts the import's own table, leaving out the seeded patient 500 and staff 10 so that
    // written counts only the rows the run added.
    QString table(TImp imp)
    {
        switch (imp) {
        case TImp::Patient: return QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" <> 500");
        case TImp::Staff: return QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" <> 10");
        case TImp::Assignment: return QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SHOKIN\"");
        case TImp::Admission: return QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\"");
        }
        return QString();
    }
    // Runs the case: every column mapped in order, the header ticked.
    void check(const Case &c)
    {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case may have written, so that each case's count starts at zero.
        for (const char *t : {"M_SHOKIN", "D_NTDATA"})
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"%1\"").arg(QLatin1String(t)));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" <> 500"));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" <> 10"));
        ui.clear();
        ui.answers.clear();
        // Every case opens without the file an earlier case stored: only
        // choosing the file and running it speak.
        QFile::remove(IniFileName());
        const QString path = writeBytes(QStringLiteral("broken.csv"), c.bytes);
        auto d = dialog(c.imp);
        d->InitImportForm();
        QVector<int> cols;
        // One mapping per item of the dialog, item i taken from column i + 1.
        for (int i = 0; i < d->cmbFld.size(); ++i)
            cols << i + 1;
        choose(*d, path, cols, true);
        run(*d);
        QStringList told;
        // Confirmations are left out; only messages and errors are compared.
        for (const UiScript::Message &m : ui.messages)
            if (m.kind != Ui::Kind::Confirmation)
                told << m.text;
        EXPECT_EQ(told, c.texts);
        EXPECT_EQ(d->FstrlLog, c.log);
        EXPECT_EQ(count(table(c.imp)), c.written);
        // Whatever the outcome, no transaction is left open and the update button is enabled
        // again.
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_TRUE(d->bbtnUpdate->isEnabled());
    }
};

TEST_F(BrokenFileTest, EveryImportReadsBrokenFilesSafely)
{
    // A field of 1,048,576 characters.
    const QString mb(1024 * 1024, QLatin1Char('X'));
    const QByteArray head = lines({kPeopleHead});
    const QString sql = QStringLiteral("x'); DROP TABLE \"RIV2\".\"M_KANJA\"; --");
    // An empty file or one of only line ends is refused when chosen, so the run then reports no
    // file. A line with a quote that is never closed runs on to the end and falls short of items.
    // A quote closed mid-field shifts the fields, so 山田 lands in the sex item. Numbers such as
    // 4294967297 or 2147483648 are logged as not numbers, while -10 parses and is logged as
    // invalid. A birth date with dashes is refused just like 2024/02/30. Extra fields and an
    // oversized column that is not mapped are ignored.
    const Case cases[] = {
        {"empty file", TImp::Patient, QByteArray(), {kEmpty, kNoFile}, {}, 0},
        {"only line ends", TImp::Staff, QByteArray("\r\n\r\n"), {kEmpty, kNoFile}, {}, 0},
        {"header only", TImp::Patient, head, {kEnd}, {}, 0},
        {"header only, no line end", TImp::Assignment, cp932(kAssignHead), {kEnd}, {}, 0},
        {"last line cut short", TImp::Patient, head + lines({person(QStringLiteral("1"))}) + cp932(QStringLiteral("2,にし,西")),
         {kLogShown}, {QStringLiteral("2件目の項目数が不足しています。")}, 1},
        {"utf-8 without a mark", TImp::Patient, (kPeopleHead + QStringLiteral("\r\n") + person(QStringLiteral("1"))).toUtf8(),
         {kNotCp932, kNoFile}, {}, 0},
        {"bytes that are no cp932", TImp::Admission, lines({kStayHead}) + QByteArray("500,0,1,101,1,2024/4/1 \x82\xFF,0,0,,,\r\n"),
         {kNotCp932, kNoFile}, {}, 0},
        {"utf-8 with its mark", TImp::Staff, QByteArray("\xEF\xBB\xBF") + (kPeopleHead + QStringLiteral("\r\n") + person(QStringLiteral("11"))).toUtf8(),
         {kEnd}, {}, 1},
        {"more fields than items", TImp::Patient, head + lines({person(QStringLiteral("1")) + QStringLiteral(",余分,余分")}), {kEnd}, {}, 1},
        {"fewer fields than items", TImp::Assignment, lines({kAssignHead, QStringLiteral("10,1")}), {kLogShown},
         {QStringLiteral("1件目の項目数が不足しています。")}, 0},
        {"quote never closed", TImp::Patient, head + lines({QStringLiteral("1,\"やまだ,山田,0,1950/1/2,,,,,,,,")}), {kLogShown},
         {QStringLiteral("1件目の項目数が不足しています。")}, 0},
        {"quote closed mid-field", TImp::Patient, head + lines({QStringLiteral("1,\"やま\"だ,山田,0,1950/1/2,,,,,,,,")}), {kLogShown},
         {QStringLiteral("1件目の性別が0又は1ではありません。（山田）")}, 0},
        {"a field of 1 MB", TImp::Patient, head + lines({person(QStringLiteral("1"), mb)}), {kLogShown},
         {QStringLiteral("1件目の氏名名が長すぎます。（") + mb + QStringLiteral("）")}, 0},
        {"a field of 1 MB not mapped", TImp::Assignment, lines({kAssignHead, QStringLiteral("10,1,2024/4/1,2024/4/30,") + mb}), {kEnd},
         {}, 1},
        // A NUL would end an unquoted field's line and cut a quoted value
        // short: every line holding one is refused, the others go in.
        {"NUL inside a name", TImp::Patient, head + cp932(person(QStringLiteral("1"))).replace(cp932(QStringLiteral("山田")), QByteArray("\x8eR\0\x93\x63", 5)) + "\r\n",
         {kLogShown}, {QStringLiteral("1件目にNUL文字（文字コード0）が含まれています。")}, 0},
        {"NUL bytes only", TImp::Staff, head + QByteArray(64, '\0') + "\r\n", {kLogShown}, {QStringLiteral("1件目にNUL文字（文字コード0）が含まれています。")}, 0},
        {"NUL inside a quoted name", TImp::Patient,
         head + lines({person(QStringLiteral("1"))}) + cp932(QStringLiteral("2,やまだ,\"山")) + QByteArray(1, '\0') + cp932(QStringLiteral("田\",0,1950/1/2,,,,,,,,")) + "\r\n",
         {kLogShown}, {QStringLiteral("2件目にNUL文字（文字コード0）が含まれています。")}, 1},
        {"NUL ending the last field", TImp::Patient, head + cp932(person(QStringLiteral("1"), QStringLiteral("山田"), QStringLiteral("1950/1/2"), QStringLiteral("備考"))) + QByteArray(1, '\0') + cp932(QStringLiteral("続き")) + "\r\n",
         {kLogShown}, {QStringLiteral("1件目にNUL文字（文字コード0）が含まれています。")}, 0},
        {"NUL in a quoted remark of a stay", TImp::Admission,
         lines({kStayHead}) + cp932(QStringLiteral("500,0,1,101,1,2024/4/1 10:00,0,0,\"退院")) + QByteArray(1, '\0') + cp932(QStringLiteral("予定\",,")) + "\r\n",
         {kLogShown}, {QStringLiteral("1件目にNUL文字（文字コード0）が含まれています。")}, 0},
        {"birth date 2024/02/30", TImp::Patient, head + lines({person(QStringLiteral("1"), QStringLiteral("山田"), QStringLiteral("2024/02/30"))}),
         {kLogShown}, {QStringLiteral("1件目の生年月日が不正です。（2024/02/30）")}, 0},
        {"birth date 2024-02-28", TImp::Patient, head + lines({person(QStringLiteral("1"), QStringLiteral("山田"), QStringLiteral("2024-02-28"))}),
         {kLogShown}, {QStringLiteral("1件目の生年月日が不正です。（2024-02-28）")}, 0},
        {"assignment start 2024/2/30", TImp::Assignment, lines({kAssignHead, QStringLiteral("10,1,2024/2/30,2024/4/30")}), {kLogShown},
         {QStringLiteral("1件目の配属開始日が不正です。（2024/2/30）")}, 0},
        {"admission at 25:00", TImp::Admission, lines({kStayHead, QStringLiteral("500,0,1,101,1,2024/4/1 25:00,0,0,,,")}), {kLogShown},
         {QStringLiteral("1件目の入退日時が不正です。（2024/4/1 25:00）")}, 0},
        {"admission in month 13", TImp::Admission, lines({kStayHead, QStringLiteral("500,0,1,101,1,2024/13/1,0,0,,,")}), {kLogShown},
         {QStringLiteral("1件目の入退日時が不正です。（2024/13/1）")}, 0},
        {"patient number beyond 32 bits", TImp::Patient, head + lines({person(QStringLiteral("4294967297"))}), {kLogShown},
         {QStringLiteral("1件目の患者番号が数値ではありません。（4294967297）")}, 0},
        {"ward code beyond 32 bits", TImp::Admission, lines({kStayHead, QStringLiteral("500,0,2147483648,101,1,2024/4/1,0,0,,,")}),
         {kLogShown}, {QStringLiteral("1件目の病棟コードが数値ではありません。（2147483648）")}, 0},
        {"staff code below zero", TImp::Assignment, lines({kAssignHead, QStringLiteral("-10,1,2024/4/1,2024/4/30")}), {kLogShown},
         {QStringLiteral("1件目の職員番号が不正です。（-10）")}, 0},
        {"number that looks like SQL", TImp::Patient, head + lines({person(QStringLiteral("1; DELETE FROM \"RIV2\".\"M_KANJA\""))}),
         {kLogShown}, {QStringLiteral("1件目の患者番号が数値ではありません。（1; DELETE FROM \"RIV2\".\"M_KANJA\"）")}, 0},
        {"name that looks like SQL", TImp::Patient, head + lines({person(QStringLiteral("1"), QStringLiteral("\"") + QString(sql).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QStringLiteral("\""))}),
         {kEnd}, {}, 1},
    };
    // Cases run in order against one database; each case clears the rows of the one before at its
    // start.
    for (const Case &c : cases)
        check(c);
    // The text that looked like SQL was stored as it stood.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 1")), sql);
    // Two patients, 500 and the one stored, so the DROP text in the name was stored as data and
    // run as nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\"")), 2);
}

TEST_F(BrokenFileTest, NoteThatLooksLikeSqlOrMarkupIsStoredAsItStands)
{
    const QString note = QStringLiteral("<b>退院</b>'; UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3; --");
    // Answers the dialog's confirmation with yes.
    ui.answers.enqueue(true);
    // The note's quotes are doubled inside a quoted field, as the CSV format requires.
    const QString path = writeBytes(QStringLiteral("nt.csv"),
                                    lines({kStayHead, QStringLiteral("500,0,1,101,1,2024/4/1 10:00,0,0,\"") + QString(note).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                                                          + QStringLiteral("\",,")}));
    TFrmImpNTdata d;
    d.InitImportForm();
    choose(d, path, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true);
    EXPECT_TRUE(run(d)) << ui.texts().join(QLatin1Char('|')).toStdString();
    // The stored remark equals the note exactly, and the row still has NKBN 1, so the UPDATE text
    // in it changed nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"BIKO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = 500 AND \"NKBN\" = 1")), note);
}

}  // namespace
