// The user, staff and assignment lists (CSV and recorded pages) and the user
// history.

#include "UsersFixture.h"

#include "Codec.h"
#include "FrmOutShoHaiU.h"
#include "FrmOutShokuU.h"
#include "FrmOutUserU.h"
#include "FrmReUserU.h"
#include "PasswordHash.h"
#include "UserStore.h"
#include "print/Document.h"
#include "widgets/DBGridEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace users {
namespace {

// Adds a scratch directory for the files the lists write, and a reader that returns "<missing>"
// instead of empty bytes when a file cannot be opened, so an absent file fails a byte comparison
// rather than matching an empty expectation.
class ListsTest : public UsersTest {
protected:
    QByteArray readFile(const QString &fn)
    {
        QFile f(fn);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Each test gets a new fixture, so each gets its own directory and no output file carries over
    // from an earlier test.
    QTemporaryDir dir;
};

TEST_F(ListsTest, UserCsvHasFourColumnsEscapedAndNoPassword)
{
    // Admin's password is set to a marker so that the checks below can look for "secret" in every
    // printed text and in the file.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"PASSW\" = 'secret-admin' WHERE \"USERID\" = 'admin'"));
    // This row's name holds a double quote and a CR LF, and its kana holds a comma. The expected
    // CSV shows the quote doubled, the line break turned into one space, and the comma kept inside
    // its quoted field.
    testsupport::insertRow(conn(), QStringLiteral("M_USER"),
                           {{"USERID", QStringLiteral("q")}, {"RNO", 1}, {"ACTKBN", 1}, {"PASSW", QStringLiteral("secret-q")},
                            {"USERNM", QStringLiteral("引用\"名\r\n二行")}, {"USERKANA", QStringLiteral("か,な")},
                            {"RANK", 1}, {"DELKBN", 0}});
    user(QStringLiteral("z"), 0, 1, 1, 1);  // deleted: not listed
    TFrmOutUser f;
    f.show();
    const QString fn = dir.filePath(QStringLiteral("u.csv"));
    // The queued name stands in for the save dialog's answer. One name is taken per CSV export.
    ui.fileNames.enqueue(fn);
    f.bbtnCSVClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("正常に出力しました。")});
    // The expected bytes are the three lines encoded to CP932. The header has four titles and no
    // password column, and user q's RANK 1 appears as 更新ユーザ.
    const QByteArray expected = codec::linesToCp932({QStringLiteral("\"ユーザID\",\"ユーザ名\",\"ユーザかな名\",\"権限\""),
                                                     QStringLiteral("\"admin\",\"初期管理者\",\"しょきかんりしゃ\",\"管理者\""),
                                                     QStringLiteral("\"q\",\"引用\"\"名 二行\",\"か,な\",\"更新ユーザ\"")})
                                    .bytes;
    EXPECT_EQ(readFile(fn), expected);

    // Print: four titles, no password anywhere.
    ui.clear();
    f.bbtnPrintClick();
    ASSERT_EQ(ui.previews.size(), 1);
    const QStringList texts = ui.previews[0]->allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("権限")));
    EXPECT_FALSE(texts.contains(QStringLiteral("パスワード")));
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QStringLiteral("secret")));
    // Reading the file as Latin-1 is enough here, because "secret" is plain ASCII and CP932 keeps
    // ASCII bytes unchanged.
    EXPECT_FALSE(QString::fromLatin1(readFile(fn)).contains(QStringLiteral("secret")));
}

TEST_F(ListsTest, UnencodableCharacterWritesNoFile)
{
    user(QStringLiteral("e"), 0);
    // The name contains a character that CP932 cannot encode. The export must give exactly one
    // warning and leave no file at the chosen path.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"USERNM\" = '絵文字😀' WHERE \"USERID\" = 'e'"));
    TFrmOutUser f;
    const QString fn = dir.filePath(QStringLiteral("bad.csv"));
    ui.fileNames.enqueue(fn);
    f.bbtnCSVClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_FALSE(QFile::exists(fn));
}

TEST_F(ListsTest, UserListShrinksLongNamesNotBelowFivePoints)
{
    user(QStringLiteral("long"), 0);
    // A 20-character name and a 50-character kana overflow their cells even at the smallest size,
    // so they stop at 5 points. The 14-character name fits at some size between 5 and 9 within a
    // width of 355, and the short admin name keeps 9 points.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"USERNM\" = '%1', \"USERKANA\" = '%2' WHERE \"USERID\" = 'long'")
             .arg(QString(20, QChar(0x540D)), QString(50, QChar(0x3042))));
    user(QStringLiteral("mid"), 0);
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"USERNM\" = '%1' WHERE \"USERID\" = 'mid'")
             .arg(QString(14, QChar(0x540D))));
    TFrmOutUser f;
    f.bbtnPrintClick();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Page &p = ui.previews[0]->pages[0];
    const print::Op *longName = p.findText(QString(20, QChar(0x540D)));
    const print::Op *longKana = p.findText(QString(50, QChar(0x3042)));
    const print::Op *midName = p.findText(QString(14, QChar(0x540D)));
    const print::Op *shortName = p.findText(QStringLiteral("初期管理者"));
    ASSERT_TRUE(longName && longKana && midName && shortName);
    EXPECT_EQ(longName->font.size, 5);
    EXPECT_EQ(longKana->font.size, 5);
    EXPECT_LT(midName->font.size, 9);
    EXPECT_GT(midName->font.size, 5);
    EXPECT_LE(midName->width, 355);
    EXPECT_EQ(shortName->font.size, 9);
    // The page number footer must be drawn on the first page.
    EXPECT_EQ(p.findText(QStringLiteral("1頁")) != nullptr, true);
}

TEST_F(ListsTest, StaffCsvStartsWithTheBareCodeAndPutsBirthBeforeSex)
{
    // Birth 1980-04-01 is written as 1980(S55).04.01生 and SEX 1 as 女性. Only the code column is
    // left unquoted, and the CR LF in BIKO becomes one space.
    staff(3, QStringLiteral("三\"郎"), QStringLiteral("さぶ"), 1, 1, 0,
          {{"BIRTH", QStringLiteral("1980-04-01")}, {"SEX", 1}, {"ADR1", QStringLiteral("東京")},
           {"BIKO", QStringLiteral("一\r\n二")}});
    // Staff 4 uses the same arguments as the staff marked deleted below, and the print check at
    // the end expects its name to be absent.
    staff(4, QStringLiteral("消"), QStringLiteral("けし"), 1, 1, 1);
    TFrmOutShoku f;
    f.show();
    settle();
    const QString fn = dir.filePath(QStringLiteral("s.csv"));
    ui.fileNames.enqueue(fn);
    f.bbtnCSVClick();
    const QByteArray expected =
        codec::linesToCp932({QStringLiteral("\"職員コード\",\"職員氏名\",\"職員カナ名\",\"生年月日\",\"性別\",\"郵便番号\","
                                            "\"住所１\",\"住所２\",\"電話番号\",\"携帯番号\",\"ＦＡＸ\",\"ＭＡＩＬ\",\"備考\""),
                             QStringLiteral("3,\"三\"\"郎\",\"さぶ\",\"1980(S55).04.01生\",\"女性\",\"\",\"東京\",\"\",\"\","
                                            "\"\",\"\",\"\",\"一 二\"")})
            .bytes;
    EXPECT_EQ(readFile(fn), expected);

    // Print, landscape, shrinking a long name.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SHOKU\" SET \"SHONM\" = '%1' WHERE \"SHOCD\" = 3").arg(QString(30, QChar(0x540D))));
    ui.clear();
    f.bbtnPrintClick();
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->orientation, print::Orientation::Landscape);
    const print::Op *name = ui.previews[0]->pages[0].findText(QString(30, QChar(0x540D)));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font.size, 5);
    EXPECT_FALSE(ui.previews[0]->allTexts().contains(QStringLiteral("消")));
}

TEST_F(ListsTest, AssignmentListShowsAPeriodOnItsLastDayOnly)
{
    staff(1, QStringLiteral("一"), QStringLiteral("いち"));
    staff(2, QStringLiteral("二"), QStringLiteral("に"), 1, 1, 1);  // deleted
    ward(10, QStringLiteral("東病棟"));
    assignment(1, 10, QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30"));
    assignment(2, 10, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"));
    TFrmOutShoHai f;
    f.show();
    settle();
    // The period ends on 2024-06-30 and the list date is 10:00 that day, so the whole last day
    // counts. Staff 2's period is open, yet staff 2 is left out because the record is deleted.
    f.pdeSrcDtm->setDateTime(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    f.bbtnPrintClick();
    ASSERT_EQ(ui.previews.size(), 1);
    const QStringList texts = ui.previews[0]->allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("一")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2024/06/30")));
    EXPECT_FALSE(texts.contains(QStringLiteral("二")));
    EXPECT_TRUE(texts.contains(QStringLiteral("【２０２４年６月３０日】職員配属一覧 【病棟：全て】")));

    ui.clear();
    // After btnFAftClick the print finds no row, and the user gets a message instead of an empty
    // preview.
    f.btnFAftClick();
    f.bbtnPrintClick();
    EXPECT_TRUE(ui.previews.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("対象情報が存在しませんでした。")});
}

TEST_F(ListsTest, AssignmentListShrinksNamesNotBelowEightPoints)
{
    // A 40-character name stops shrinking at 8 points, while the short ward name stays at the
    // list's 11 points.
    staff(1, QString(40, QChar(0x540D)), QStringLiteral("いち"));
    ward(10, QStringLiteral("東病棟"));
    assignment(1, 10, QStringLiteral("1899-12-31"), QStringLiteral("9999-12-31"));
    TFrmOutShoHai f;
    f.show();
    settle();
    f.bbtnPrintClick();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Op *name = ui.previews[0]->pages[0].findText(QString(40, QChar(0x540D)));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font.size, 8);
    const print::Op *ward = ui.previews[0]->pages[0].findText(QStringLiteral("東病棟"));
    ASSERT_TRUE(ward);
    EXPECT_EQ(ward->font.size, 11);
}

TEST_F(ListsTest, UserHistoryShowsADeletedAndReenteredUsersVersionsInOrderAndColour)
{
    user(QStringLiteral("u"), 1, 1, 0, 0);
    user(QStringLiteral("u"), 1, 2, 1, 1);
    user(QStringLiteral("u"), 1, 3, 1, 0, QStringLiteral("x"), 9);
    // A staff member deleted and entered again: two rows with ACTKBN 1.
    staff(9, QStringLiteral("旧名"), QStringLiteral("きゅう"), 1, 1, 1);
    // Staff 9 has a deleted row and a re-entered row. The history's current version must show the
    // re-entered name 新名, not 旧名.
    staff(9, QStringLiteral("新名"), QStringLiteral("しん"), 2, 1, 0);
    TFrmReUser h;
    h.FstrUserID = QStringLiteral("u");
    h.show();
    settle();
    ASSERT_EQ(h.list().recordCount(), 3);
    const QColor colours[] = {QColor(212, 212, 212), QColor(192, 192, 192), QColor(Qt::white)};
    const char *const status[] = {"修正済", "削除済", ""};
    // Selecting each row drives lblSts. The rows come in version order 1 to 3: the superseded
    // version and the deleted one get two shades of grey and a status word, and the current
    // version is white with the label hidden. The password column stays blank on every row.
    for (int r = 0; r < 3; ++r) {
        h.dbgMei->setCurrentRecNo(r);
        EXPECT_EQ(h.dbgMei->model()->index(r, 1).data().toInt(), r + 1);
        EXPECT_EQ(h.dbgMei->model()->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), colours[r]);
        EXPECT_EQ(h.dbgMei->model()->index(r, 2).data().toString(), QString());  // password column
        EXPECT_EQ(h.lblSts->isVisibleTo(&h), r < 2);
        if (r < 2) {
            EXPECT_EQ(h.lblSts->text(), QString::fromUtf8(status[r]));
        }
    }
    EXPECT_EQ(h.dbgMei->model()->index(1, 6).data().toString(), QStringLiteral("○"));
    EXPECT_EQ(h.dbgMei->model()->index(2, 8).data().toString(), QStringLiteral("新名"));
    EXPECT_FALSE(h.list().hasField(QStringLiteral("PASSW")));

    // An ID that matches no user empties the list. Clearing the ID and filtering again lists every
    // user, admin included, which gives 4 rows.
    h.edtID->setText(QStringLiteral("nobody"));
    h.bbtnFilterClick();
    EXPECT_TRUE(h.list().isEmpty());
    h.edtID->clear();
    h.bbtnFilterClick();
    EXPECT_EQ(h.list().recordCount(), 4);  // with admin
}

}  // namespace
}  // namespace users
