// Nursing-summary print: the record as decoded from the stored choices, and
// the recorded pages (section order, title and in-progress mark, page rules,
// continued texts, contacts, the value fit) as the lists' print button makes
// them.

#include "SummaryFixture.h"

#include "Golden.h"
#include "PdfText.h"
#include "SummaryLinksU.h"
#include "SummaryPrintU.h"
#include "print/Document.h"
#include "print/Render.h"
#include "print/plPrev.h"

#include <QTemporaryDir>
#include <functional>

namespace summarytest {
namespace {

using print::Op;
using testsupport::Row;

// The author's name, stored under SHOCD 501. The record's SHONM returns it, and so does the nurse
// field NS when the stored NS is empty, blank or NULL.
const QString kAuthor = QStringLiteral("佐藤 花子");

// Each test starts from SummaryTest's setup plus ward and department 71, author 501, patients 1001
// and 1002, and stays 10 and 20. Tests write summaries only for stay 10 and print either stay, so
// stay 20 shows what prints when no summary exists.
class SummaryPrint : public SummaryTest {
protected:
    void SetUp() override
    {
        SummaryTest::SetUp();
        // The two deletes come before the inserts below, so the inserts never meet an existing
        // ward or department row with code 71.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = 71"));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 71"));
        testsupport::insertWard(conn(), 71, QStringLiteral("東３病棟"));
        testsupport::insertDept(conn(), 71, QStringLiteral("呼吸器内科"), QStringLiteral("呼"));
        testsupport::insertPatient(conn(), 1001, QStringLiteral("カンゴ タロウ"), QStringLiteral("看護 太郎"));
        testsupport::insertPatient(conn(), 1002, QStringLiteral("ベツ ジロウ"), QStringLiteral("別 次郎"));
        testsupport::insertRow(conn(), QStringLiteral("M_SHOKU"),
                               {{QStringLiteral("SHOCD"), 501}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
                                {QStringLiteral("DELKBN"), 0}, {QStringLiteral("SHONM"), kAuthor}});
        // Stay 10 (patient 1001, admitted 2024-04-01) gets the summaries. Stay 20 (patient 1002,
        // admitted 2024-05-01) never gets one.
        testsupport::insertStay(conn(), testsupport::Stay(10, 1001, QStringLiteral("2024-04-01 10:00")).at(71, 101, 71));
        testsupport::insertStay(conn(), testsupport::Stay(20, 1002, QStringLiteral("2024-05-01 10:00")).at(71, 101, 71));
    }
    // The summary of stay 10: ward, department, author and created date, then `content`.
    void summary(const Row &content, int KFLG = 0)
    {
        // Every summary carries ward 71, department 71, author 501 and created date 2024-04-10,
        // and the case's columns are appended after them. Stay 10's old row is deleted first, so
        // each call leaves exactly one summary and earlier cases leave no values behind. KFLG 1
        // marks the summary as completed, so no "[作成中]" mark is printed.
        Row r{{QStringLiteral("BYOCD"), 71}, {QStringLiteral("KACD"), 71}, {QStringLiteral("SHOCD"), 501},
              {QStringLiteral("SDTE"), QStringLiteral("2024-04-10")}};
        r << content;
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = 10"));
        insertSummary(conn(), 10, 1, 1, KFLG, r);
    }
    // Only these groups are printed, in this order.
    void printOnly(const QList<int> &ids)
    {
        // First every code from 2100 to 2117 gets DBL1 = 1, which hides every group. Then each
        // listed id gets DBL1 = 0 and NUM2 = its position in the list. For example, {2, 3, 6} sets
        // code 2102 to order 0, 2103 to 1 and 2106 to 2. An empty list leaves every group hidden.
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DBL1\" = 1 WHERE \"CODE\" BETWEEN 2100 AND 2117"));
        for (int i = 0; i < ids.size(); ++i)
            exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DBL1\" = 0, \"NUM2\" = %1 WHERE \"CODE\" = %2")
                     .arg(i)
                     .arg(2100 + ids[i]));
    }
    void title(const QString &text, int size = 0, int bold = 0, int layout = 0)
    {
        // Writes code 2000's text, size, bold flag and layout. The tests show that size 0 prints
        // at 12 pt and that layouts 0, 1 and 2 place the title left, centre and right. Any other
        // layout draws no title.
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '%1', \"NUM2\" = %2, \"DBL1\" = %3, \"DBL2\" = %4"
                            " WHERE \"CODE\" = 2000")
                 .arg(text)
                 .arg(size)
                 .arg(bold)
                 .arg(layout));
    }
    // Prints a stay through the lists' link; the previewed document.
    std::shared_ptr<const print::Document> print(int NTKNO)
    {
        // Clearing the captured previews and messages means the returned document and any warning
        // come from this call alone.
        ui.clear();
        // The lists print through the registered routine.
        const auto *linked = SummaryLinks().PrintSumm.target<void (*)(QWidget *, int)>();
        EXPECT_TRUE(linked && *linked == &summprint::PrintSummaryOfStay);
        SummaryLinks().PrintSumm(nullptr, NTKNO);
        // When the print stops before previewing, as in the no-group case, the result is null and
        // the test can assert on it.
        return ui.previews.isEmpty() ? nullptr : ui.previews.last();
    }
    summprint::TPrnRec record(int NTKNO)
    {
        // Loads the record on its own, without any layout, so the decoded texts can be checked
        // apart from how they are drawn.
        db::Query q(conn());
        return summprint::LoadSummaryPrintRecord(q, NTKNO);
    }
};

// Page (1-based) and operation of the first text `t`; page 0 when missing.
std::pair<int, const Op *> findText(const print::Document &doc, const QString &t)
{
    // Pages are scanned in order and the first match wins. A missing text gives {0, nullptr}, so
    // callers assert on the operation before using it.
    for (int p = 0; p < doc.pages.size(); ++p)
        if (const Op *op = doc.pages[p].findText(t))
            return {p + 1, op};
    return {0, nullptr};
}

bool hasLine(const print::Page &page, int x1, int x2, int y1, int y2)
{
    // Both ends must match exactly. A horizontal rule has y1 == y2 and a vertical one has x1 ==
    // x2. For example, (90, 2010, 150, 150) is a full-width rule at y 150.
    for (const Op *op : page.ofKind(Op::Line))
        if (op->x1 == x1 && op->x2 == x2 && op->y1 == y1 && op->y2 == y2)
            return true;
    return false;
}

QString lines(int from, int to)
{
    // Rows are joined with CRLF and have no trailing break. lines(1, 3) gives the three rows 行1,
    // 行2 and 行3, so each row can be found on the page by its own text.
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QStringLiteral("行%1").arg(i);
    return l.join(QStringLiteral("\r\n"));
}

TEST_F(SummaryPrint, FreshSystemPrintsEveryGroupInTheCreatedOrder)
{
    // This test changes no print control, so every group prints in its default order. Code 2200's
    // STR1 supplies a closing comment that must come after everything else.
    summary({{QStringLiteral("BYOMEI"), QStringLiteral("肺炎")},
             {QStringLiteral("KAZOKU"), QStringLiteral("妻と二人暮らし")},
             {QStringLiteral("TOKKI"), QStringLiteral("なし")}});
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '外来受診を継続' WHERE \"CODE\" = 2200"));
    const auto doc = print(10);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("看護要約"));
    EXPECT_EQ(doc->paperNumber, 9);
    EXPECT_EQ(doc->orientation, print::Orientation::Portrait);
    // One telling text of each group, in print order.
    const QStringList order{QStringLiteral("看護要約"),
                            QStringLiteral("ＩＤ"),
                            QStringLiteral("医療保険"),
                            QStringLiteral("主治医"),
                            QStringLiteral("病名"),
                            QStringLiteral("術式"),
                            QStringLiteral("血液型"),
                            QStringLiteral("家族構成"),
                            QStringLiteral("・身体状態"),
                            QStringLiteral("・生活支援の必要性"),
                            QStringLiteral("・医療処置の必要性"),
                            QStringLiteral("社会的・介護力情報"),
                            QStringLiteral("入院中の経過"),
                            QStringLiteral("看護問題点"),
                            QStringLiteral("病名・症状に対する説明と理解"),
                            QStringLiteral("退院時処方"),
                            QStringLiteral("特記事項"),
                            QStringLiteral("作成日付"),
                            QStringLiteral("外来受診を継続")};
    const QStringList all = doc->allTexts();
    // Each text's first index must exceed the previous one. A missing text gives -1, which fails
    // the check as well, even for the first text, since -1 is not greater than -1.
    int previous = -1;
    for (const QString &t : order) {
        const int at = all.indexOf(t);
        EXPECT_GT(at, previous) << t.toStdString();
        previous = at;
    }
    // No page number, footer or time stamp.
    EXPECT_FALSE(all.join(QString()).contains(QStringLiteral("頁")));
    // The last group closes the frame below its row.
    const Op *comment = findText(*doc, QStringLiteral("外来受診を継続")).second;
    ASSERT_TRUE(comment);
    // On the last page, the full-width rule lies on the bottom edge of the comment's row.
    EXPECT_TRUE(hasLine(doc->pages.last(), 90, 2010, comment->y2, comment->y2));
}

TEST_F(SummaryPrint, TitleSitsByItsPositionAndTheMarkOppositeIt)
{
    struct Case {
        const char *name;
        int size, bold, layout, KFLG;
        bool titleDrawn;
        int markSide;  // -1 left at 90, 1 right at 2010, 0 none
    };
    // The mark goes opposite the title. It is at the right for a left title, at the left for a
    // centred or right title, and also at the left when an unknown layout draws no title. A
    // completed summary (KFLG 1) gets no mark. Size 0 falls back to 12 pt.
    const Case cases[] = {
        {"left, in progress", 0, 0, 0, 0, true, 1},
        {"centre, bold 16, in progress", 16, 1, 1, 0, true, -1},
        {"right, in progress", 14, 0, 2, 0, true, -1},
        {"left, completed", 0, 0, 0, 1, true, 0},
        {"unknown position", 0, 0, 5, 0, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the summary and the title are rewritten in each case, so no case depends on the one
        // before it.
        summary({}, c.KFLG);
        title(QStringLiteral("看護サマリー"), c.size, c.bold, c.layout);
        const auto doc = print(10);
        ASSERT_TRUE(doc);
        const print::Page &pg = doc->pages[0];
        const Op *t = pg.findText(QStringLiteral("看護サマリー"));
        const Op *id = pg.findText(QStringLiteral("ＩＤ"));
        ASSERT_TRUE(id);
        if (c.titleDrawn) {
            ASSERT_TRUE(t);
            EXPECT_DOUBLE_EQ(t->font.size, c.size == 0 ? 12 : c.size);
            EXPECT_EQ(t->font.style, c.bold ? print::fsBold : print::fsNone);
            EXPECT_EQ(t->font.name, QStringLiteral("ＭＳ Ｐ明朝"));
            // Every drawn title has its top at 100, whatever its size or position.
            EXPECT_NEAR(t->top, 100, 0.5);
            if (c.layout == 0) {
                EXPECT_NEAR(t->left, 90, 0.5);
            } else if (c.layout == 1) {
                EXPECT_NEAR(t->left + t->width / 2, 1050, 0.5);
            } else {
                EXPECT_NEAR(t->right(), 2010, 0.5);
            }
            // The first group starts at the title's height + 105.
            EXPECT_EQ(id->y1, qRound(t->height) + 105);
        } else {
            EXPECT_FALSE(t);
            EXPECT_GT(id->y1, 150);  // the height is still kept
        }
        const Op *mark = pg.findText(QStringLiteral("[作成中]"));
        if (c.markSide == 0) {
            EXPECT_FALSE(mark);
            continue;
        }
        ASSERT_TRUE(mark);
        EXPECT_DOUBLE_EQ(mark->font.size, 11);
        EXPECT_EQ(mark->font.style, print::fsNone);
        // The mark's bottom sits 5 above the first group's top, on whichever side it is drawn.
        EXPECT_NEAR(mark->bottom(), id->y1 - 5, 0.5);
        if (c.markSide > 0)
            EXPECT_NEAR(mark->right(), 2010, 0.5);
        else
            EXPECT_NEAR(mark->left, 90, 0.5);
    }
}

TEST_F(SummaryPrint, EmptyTitleStartsAt150WithTheMarkAtTheRight)
{
    // With an empty title text, the first group starts at exactly 150 under a full-width rule. The
    // mark's bottom is at 145 (150 − 5) at the right, as for a left title.
    summary({});
    title(QString(), 0, 0, 0);
    const auto doc = print(10);
    ASSERT_TRUE(doc);
    const print::Page &pg = doc->pages[0];
    EXPECT_EQ(pg.findText(QStringLiteral("ＩＤ"))->y1, 150);
    EXPECT_TRUE(hasLine(pg, 90, 2010, 150, 150));
    const Op *mark = pg.findText(QStringLiteral("[作成中]"));
    ASSERT_TRUE(mark);
    EXPECT_NEAR(mark->bottom(), 145, 0.5);
    EXPECT_NEAR(mark->right(), 2010, 0.5);
}

TEST_F(SummaryPrint, NoPrintedGroupWarnsAndPreviewsNothing)
{
    summary({});
    // With every group hidden, the print shows one warning captioned RIV2 and no preview, so
    // print() returns null.
    printOnly({});
    EXPECT_FALSE(print(10));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("出力対象グループがありません。看護要約印刷制御で設定が必要です。"));
}

TEST_F(SummaryPrint, StoredChoicesDecodeToTheirPrintedTexts)
{
    using summprint::TPrnRec;
    // A default QVariant is written as a NULL column.
    const QVariant null;
    struct Case {
        const char *name;
        Row columns;
        // A pointer to member lets one loop check a different record field in each case.
        QString TPrnRec::*field;
        QString expected;
    };
    // Test results with a NULL, 0, out-of-list or -1 code print empty brackets, while RH 0 gives
    // no text at all. SINTE trims the name and puts it in brackets after the grade. The care level
    // is added only when the status is 3 and the level is within the list. IHOKEN 99 takes the
    // typed text.
    const Case cases[] = {
        {"MRSA NULL", {{"MRSA", null}}, &TPrnRec::MRSA, QStringLiteral("MRSA( )")},
        {"MRSA empty item", {{"MRSA", 0}}, &TPrnRec::MRSA, QStringLiteral("MRSA( )")},
        {"MRSA +", {{"MRSA", 1}}, &TPrnRec::MRSA, QStringLiteral("MRSA(+)")},
        {"ワ氏 out of list", {{"WASI", 4}}, &TPrnRec::WASI, QStringLiteral("ワ氏( )")},
        {"HCV -", {{"HCV", 2}}, &TPrnRec::HCV, QStringLiteral("HCV(-)")},
        {"HBs抗原 unknown", {{"HBS1", 3}}, &TPrnRec::HBS1, QStringLiteral("HBs抗原(不明)")},
        {"HBs抗体 nothing chosen", {{"HBS2", -1}}, &TPrnRec::HBS2, QStringLiteral("HBs抗体( )")},
        {"RH empty item", {{"RH", 0}}, &TPrnRec::RH, QString()},
        {"RH unknown", {{"RH", 3}}, &TPrnRec::RH, QStringLiteral("RH(不明)")},
        {"grade without name", {{"SINTEKYU", 2}, {"SINTEMEI", QString()}}, &TPrnRec::SINTE, QStringLiteral("2級")},
        {"grade and name", {{"SINTEKYU", 2}, {"SINTEMEI", QStringLiteral(" 視覚障害 ")}}, &TPrnRec::SINTE,
         QStringLiteral("2級（視覚障害）")},
        {"name without grade", {{"SINTEKYU", 0}, {"SINTEMEI", QStringLiteral("視覚障害")}}, &TPrnRec::SINTE,
         QStringLiteral("視覚障害")},
        {"neither", {{"SINTEKYU", 0}, {"SINTEMEI", QStringLiteral("  ")}}, &TPrnRec::SINTE, QString()},
        {"certified without level", {{"KHOKEN", 3}, {"KHOKENLBL", 0}}, &TPrnRec::KHOKEN, QStringLiteral("認定済")},
        {"certified with level", {{"KHOKEN", 3}, {"KHOKENLBL", 4}}, &TPrnRec::KHOKEN, QStringLiteral("認定済（要介護２）")},
        {"certified independent", {{"KHOKEN", 3}, {"KHOKENLBL", 8}}, &TPrnRec::KHOKEN, QStringLiteral("認定済（自立）")},
        {"certified, level out of list", {{"KHOKEN", 3}, {"KHOKENLBL", 9}}, &TPrnRec::KHOKEN, QStringLiteral("認定済")},
        {"not applied, level ignored", {{"KHOKEN", 1}, {"KHOKENLBL", 5}}, &TPrnRec::KHOKEN, QStringLiteral("未申請")},
        {"care insurance unknown", {{"KHOKEN", 4}}, &TPrnRec::KHOKEN, QStringLiteral("不明")},
        {"care insurance not chosen", {{"KHOKEN", -1}}, &TPrnRec::KHOKEN, QString()},
        {"typed insurance", {{"IHOKEN", 99}, {"IHOKENETC", QStringLiteral("自費診療")}}, &TPrnRec::IHOKEN,
         QStringLiteral("自費診療")},
        {"national insurance", {{"IHOKEN", 2}, {"IHOKENETC", null}}, &TPrnRec::IHOKEN, QStringLiteral("国民健康保険")},
        {"insurance 9", {{"IHOKEN", 9}}, &TPrnRec::IHOKEN, QString()},
        {"nurse empty: the author", {{"NS", QString()}}, &TPrnRec::NS, kAuthor},
        {"nurse blank: the author", {{"NS", QStringLiteral("　 ")}}, &TPrnRec::NS, kAuthor},
        {"nurse NULL: the author", {{"NS", null}}, &TPrnRec::NS, kAuthor},
        {"nurse given", {{"NS", QStringLiteral("鈴木 一子")}}, &TPrnRec::NS, QStringLiteral("鈴木 一子")},
        {"blood AB", {{"BLOOD", 4}}, &TPrnRec::BLOOD, QStringLiteral("ＡＢ")},
        {"bedridden C2", {{"NELBL", 7}}, &TPrnRec::NELBL, QStringLiteral("Ｃ２")},
        {"paralysis heavy", {{"MAHILBL", 1}}, &TPrnRec::MAHILBL, QStringLiteral("重")},
        {"specified disease yes", {{"TOKUKYU", 2}}, &TPrnRec::TOKUKYU, QStringLiteral("あり")},
        {"transfusion none", {{"YUKETU", 2}}, &TPrnRec::YUKETU, QStringLiteral("なし")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        summary(c.columns);
        // Each case rewrites stay 10's summary, so only that case's columns are set when the
        // record is read.
        EXPECT_EQ(record(10).*c.field, c.expected);
    }
}

TEST_F(SummaryPrint, RecordOfTheStayPatientAndLayout)
{
    // Discharge is set, so the period gets an end date and the age is taken at discharge: born
    // 1950-01-01 and discharged 2024-04-20 gives 74.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = '2024-04-20 11:00', \"TAIKBN\" = 1 WHERE \"NTKNO\" = 10"));
    // The address parts are padded with spaces. The record trims and joins them into "東京都港区1-1".
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ADR1\" = ' 東京都 ', \"ADR2\" = ' 港区1-1 ', \"TEL\" = '03-1234-5678'"
                        " WHERE \"ID\" = 1001"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = 'コメント１', \"STR2\" = 'コメント２' WHERE \"CODE\" = 2200"));
    title(QStringLiteral("退院時看護要約"), 14, 1, 2);
    // IH1 and IH20 are on and IH2 is off. The page lists only the chosen procedures, joined by "，"
    // in item order.
    summary({{QStringLiteral("IH1"), 1}, {QStringLiteral("IH20"), 1}, {QStringLiteral("IH2"), 0},
             {QStringLiteral("HAISEDTE"), QStringLiteral("2024-04-18")}},
            1);
    const summprint::TPrnRec r = record(10);
    EXPECT_EQ(r.TITLE, QStringLiteral("退院時看護要約"));
    EXPECT_EQ(r.TFSIZE, 14);
    EXPECT_TRUE(r.TFBOLD);
    EXPECT_EQ(r.TLAYOUT, 2);
    EXPECT_EQ(r.COMM1, QStringLiteral("コメント１"));
    EXPECT_EQ(r.COMM2, QStringLiteral("コメント２"));
    EXPECT_EQ(r.ID, 1001);
    EXPECT_EQ(r.KNJKNJ, QStringLiteral("看護 太郎"));
    EXPECT_EQ(r.KNJANK, QStringLiteral("カンゴ タロウ"));
    EXPECT_EQ(r.ADR, QStringLiteral("東京都港区1-1"));
    EXPECT_EQ(r.TEL, QStringLiteral("03-1234-5678"));
    EXPECT_EQ(r.NDTE.date(), QDate(2024, 4, 1));
    EXPECT_EQ(r.TDTE.date(), QDate(2024, 4, 20));
    EXPECT_EQ(r.BIRTH.date(), QDate(1950, 1, 1));
    EXPECT_EQ(r.KANM, QStringLiteral("呼吸器内科"));
    EXPECT_EQ(r.BYOTONM, QStringLiteral("東３病棟"));
    EXPECT_EQ(r.SHONM, kAuthor);
    EXPECT_EQ(r.SDTE.date(), QDate(2024, 4, 10));
    EXPECT_EQ(r.HAIDTE.date(), QDate(2024, 4, 18));
    EXPECT_FALSE(r.SEIDTE.isValid());
    EXPECT_EQ(r.KFLG, 1);
    EXPECT_TRUE(r.IH[1]);
    EXPECT_FALSE(r.IH[2]);
    EXPECT_TRUE(r.IH[20]);

    // On the page: both dates of the period, the age at discharge, the
    // procedures in item order, the created date, an empty care date.
    const auto doc = print(10);
    ASSERT_TRUE(doc);
    const QStringList all = doc->allTexts();
    // The era dates render 2024 as 令和6年. HAISEDTE (2024-04-18) prints as "2024/04/18".
    EXPECT_TRUE(all.contains(QStringLiteral("令和6年4月1日～令和6年4月20日")));
    EXPECT_TRUE(all.contains(QStringLiteral("昭和25(1950)年1月1日 (74歳)")));
    EXPECT_TRUE(all.contains(QStringLiteral("褥瘡，インスリン")));
    EXPECT_TRUE(all.contains(QStringLiteral("令和6年4月10日")));
    EXPECT_TRUE(all.contains(QStringLiteral("2024/04/18")));
    EXPECT_TRUE(all.contains(QStringLiteral("男性")));
    EXPECT_TRUE(all.contains(QStringLiteral("1001")));
    EXPECT_FALSE(all.contains(QStringLiteral("[作成中]")));
    const Op *seidte = nullptr;
    // The SEIDTE value cell is found by position: x is 1650 plus the cell padding, on the row of
    // the 最終清潔日 caption. An invalid date must print as empty text.
    for (const Op *op : doc->pages[0].textOps())
        if (op->x1 == 1650 + print::kCellPad && op->y1 == findText(*doc, QStringLiteral("最終清潔日")).second->y1)
            seidte = op;
    ASSERT_TRUE(seidte);
    EXPECT_EQ(seidte->text, QString());

    // An open stay: the admission day followed by the mark alone.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = NULL, \"TAIKBN\" = 0 WHERE \"NTKNO\" = 10"));
    EXPECT_TRUE(print(10)->allTexts().contains(QStringLiteral("令和6年4月1日～")));
}

TEST_F(SummaryPrint, BloodBlockThatWouldEndBelowTheFootMovesToTheNextPage)
{
    struct Case {
        const char *name;
        int diagnosisLines;
        int page, top;              // the blood block
        int familyPage, familyTop;  // the family caption, 5 below its rows' top
    };
    // Diagnosis rows from 150, 43 each; the history (empty) starts 1 below.
    const Case cases[] = {
        // 150 + 57 rows = 2601: the block 2602..2731 stays; the family text
        // finds no room above 2700 and starts the next page.
        {"fits", 57, 1, 2602, 2, 155},
        // 150 + 58 rows = 2644: 2645 + 129 > 2750, the block moves to 150..279.
        {"moves", 58, 2, 150, 2, 284},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        title(QString());
        // Keeps only the diagnosis, blood and family groups, in that order, with no title, so the
        // first group starts at 150.
        printOnly({2, 3, 6});
        summary({{QStringLiteral("BYOMEI"), lines(1, c.diagnosisLines)},
                 {QStringLiteral("KAZOKU"), QStringLiteral("妻と二人暮らし")}});
        const auto doc = print(10);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pageCount(), 2);
        const auto [page, blood] = findText(*doc, QStringLiteral("血液型"));
        ASSERT_TRUE(blood);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(blood->y1, c.top);
        const auto [fpage, family] = findText(*doc, QStringLiteral("家族構成"));
        ASSERT_TRUE(family);
        EXPECT_EQ(fpage, c.familyPage);
        EXPECT_NEAR(family->top, c.familyTop, 0.5);
        // The first page is closed below the last thing drawn on it.
        EXPECT_TRUE(hasLine(doc->pages[0], 90, 2010, c.page == 1 ? 2731 : 2645, c.page == 1 ? 2731 : 2645));
    }
}

TEST_F(SummaryPrint, LongRemarksContinueWithoutASecondBandAndTrailingBlanksStartNoPage)
{
    title(QString());
    printOnly({15});
    // Band 150..193, rows from 193: 59 rows reach 2730 on the first page.
    summary({{QStringLiteral("TOKKI"), lines(1, 70)}}, 1);
    auto doc = print(10);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(doc->pages[0].findText(QStringLiteral("行59"))->y1, 193 + 58 * 43);
    EXPECT_FALSE(doc->pages[0].hasText(QStringLiteral("行60")));
    EXPECT_TRUE(hasLine(doc->pages[0], 90, 2010, 2730, 2730));
    // The continuation repeats no band caption. Its rows start right under a fresh rule at 150.
    EXPECT_FALSE(doc->pages[1].hasText(QStringLiteral("特記事項")));
    EXPECT_TRUE(hasLine(doc->pages[1], 90, 2010, 150, 150));
    EXPECT_EQ(doc->pages[1].findText(QStringLiteral("行60"))->y1, 150);
    // Rows 60..70 and the one empty line added at the end, then the closing line.
    EXPECT_TRUE(hasLine(doc->pages[1], 90, 2010, 150 + 12 * 43, 150 + 12 * 43));
    EXPECT_TRUE(hasLine(doc->pages[1], 90, 90, 150, 150 + 12 * 43));

    // The 59 rows fill page 1 exactly. The trailing empty rows would pass 2730 but open no second
    // page, and the frame still closes at 2730.
    summary({{QStringLiteral("TOKKI"), lines(1, 59) + QStringLiteral("\r\n\r\n\r\n")}}, 1);
    doc = print(10);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pageCount(), 1);
    EXPECT_TRUE(hasLine(doc->pages[0], 90, 2010, 2730, 2730));
}

TEST_F(SummaryPrint, ContactsByNameOnlyShowNamesWithoutColumnLines)
{
    struct Case {
        const char *name;
        int NUM1;
        bool full;
    };
    const Case cases[] = {{"in full", 0, true}, {"names only", 1, false}, {"other value: in full", 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Code 2200's NUM1 chooses the contact layout. Only 1 prints names alone, while 0 and any
        // other value print in full.
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = %1 WHERE \"CODE\" = 2200").arg(c.NUM1));
        title(QString());
        printOnly({6});
        summary({{QStringLiteral("R1NAME"), QStringLiteral("看護 花子")}, {QStringLiteral("R1ZOKU"), QStringLiteral("妻")},
                 {QStringLiteral("R1ADR"), QStringLiteral("東京都港区")}, {QStringLiteral("R1TEL"), QStringLiteral("090-1111-2222")},
                 {QStringLiteral("R2NAME"), QStringLiteral("看護 一郎")}, {QStringLiteral("R2ZOKU"), QStringLiteral("長男")}});
        const auto doc = print(10);
        ASSERT_TRUE(doc);
        const print::Page &pg = doc->pages[0];
        // Family text empty: the block starts 1 below the section's line at 150.
        const Op *key = pg.findText(QStringLiteral("キーパーソン"));
        ASSERT_TRUE(key);
        // The key person line starts at 151. The contact names follow one row apart, at 194 and
        // 237.
        EXPECT_EQ(key->y1, 151);
        EXPECT_DOUBLE_EQ(key->font.size, 9);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("緊急連絡先"))->font.size, 9.5);
        EXPECT_EQ(pg.findText(QStringLiteral("看護 花子"))->y1, 194);
        EXPECT_EQ(pg.findText(QStringLiteral("看護 一郎"))->y1, 237);
        for (const QString &t : {QStringLiteral("妻"), QStringLiteral("東京都港区"), QStringLiteral("090-1111-2222"),
                                 QStringLiteral("長男")})
            EXPECT_EQ(pg.hasText(t), c.full) << t.toStdString();
        // The column rules at x 740, 910 and 1730 span both contact rows (194 + 2 × 43 = 280).
        // They are drawn only in the full layout.
        for (int x : {740, 910, 1730})
            EXPECT_EQ(hasLine(pg, x, x, 194, 280), c.full) << x;
    }
}

TEST_F(SummaryPrint, ShrunkValueLeavesTheNextCaptionAt11Points)
{
    struct Case {
        const char *name;
        const char *column;
        QString text;
        double size;
        QString call;
        QString nextCaption;
    };
    const QString kai = QStringLiteral("介");
    const Case cases[] = {
        // 25 full-width letters: 882 wide at 10 pt, 794 at 9 pt (fit 801 inside the rules).
        {"transfer shrinks to 9 pt", "IDOU", kai.repeated(25), 9, QStringLiteral("TextRectFitLC"),
         QStringLiteral("移動")},
        // 40 letters are wider than 801 even at 7 pt: narrowed to the cell, whole.
        {"transfer stops at 7 pt", "IDOU", kai.repeated(40), 7, QStringLiteral("TextRectFitLC"),
         QStringLiteral("移動")},
        {"mobility shrinks", "HOKOU", kai.repeated(40), 7, QStringLiteral("TextRectFitLC"), QStringLiteral("視力障害")},
        {"short stays at 11 pt", "IDOU", QStringLiteral("自立"), 11, QStringLiteral("TextRectFitLC"),
         QStringLiteral("移動")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        title(QString());
        printOnly({7});
        summary({{QString::fromLatin1(c.column), c.text}, {QStringLiteral("GLASS"), QStringLiteral("眼鏡")}});
        const auto doc = print(10);
        ASSERT_TRUE(doc);
        const print::Page &pg = doc->pages[0];
        const Op *v = pg.findText(c.text);
        ASSERT_TRUE(v);
        EXPECT_DOUBLE_EQ(v->font.size, c.size);
        // The recorded call name shows the value went through the fitting routine, even when it
        // needed no shrinking.
        EXPECT_EQ(v->call, c.call);
        // Whole inside its cell: at most 801 wide, narrowed only when 7 pt is still too wide.
        EXPECT_LE(v->width, 801 + 1e-6);
        // Only the 40-letter texts, which are still too wide at 7 pt, are narrowed horizontally.
        EXPECT_EQ(v->hScale < 1, c.text.size() == 40);
        const Op *next = pg.findText(c.nextCaption);
        ASSERT_TRUE(next);
        // The captions and values drawn after the shrunk value keep their own sizes, so the
        // smaller font does not carry over to later draws.
        EXPECT_DOUBLE_EQ(next->font.size, 11);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("眼鏡"))->font.size, 11);
        EXPECT_DOUBLE_EQ(pg.findText(QStringLiteral("寝たきり度"))->font.size, 10);
    }
}

TEST_F(SummaryPrint, AnotherStayShowsNoneOfTheFirstStaysValues)
{
    summary({{QStringLiteral("BYOMEI"), QStringLiteral("肺炎")},
             {QStringLiteral("DR"), QStringLiteral("山田 医師")},
             {QStringLiteral("MRSA"), 1},
             {QStringLiteral("IH3"), 1},
             {QStringLiteral("TOKKI"), QStringLiteral("転倒注意")}},
            1);
    const auto first = print(10);
    ASSERT_TRUE(first);
    const auto again = print(10);
    ASSERT_TRUE(again);
    // Printing the same stay twice must give identical dumps, so nothing from one print changes
    // the next.
    EXPECT_EQ(reports::dumpDocument(*first), reports::dumpDocument(*again));

    // Stay 20 has no summary, so none of stay 10's values may appear. This includes the ward,
    // department and author that only its summary row named. Patient 1002's name, the admission
    // date and the in-progress mark still print.
    const auto other = print(20);  // no summary written for it
    ASSERT_TRUE(other);
    const QStringList all = other->allTexts();
    for (const QString &t : {QStringLiteral("看護 太郎"), QStringLiteral("肺炎"), QStringLiteral("山田 医師"),
                             QStringLiteral("MRSA(+)"), QStringLiteral("点滴"), QStringLiteral("転倒注意"), kAuthor,
                             QStringLiteral("東３病棟"), QStringLiteral("呼吸器内科"), QStringLiteral("令和6年4月10日")})
        EXPECT_FALSE(all.contains(t)) << t.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("別 次郎")));
    EXPECT_TRUE(all.contains(QStringLiteral("令和6年5月1日～")));
    EXPECT_TRUE(all.contains(QStringLiteral("[作成中]")));
}

TEST_F(SummaryPrint, PdfCarriesTheSummaryOnA4)
{
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '外来受診を継続' WHERE \"CODE\" = 2200"));
    summary({{QStringLiteral("BYOMEI"), QStringLiteral("肺炎\r\n高血圧症")},
             {QStringLiteral("KIOUREKI"), QStringLiteral("糖尿病")},
             {QStringLiteral("DR"), QStringLiteral("山田 医師")},
             {QStringLiteral("IHOKEN"), 2},
             {QStringLiteral("KHOKEN"), 3},
             {QStringLiteral("KHOKENLBL"), 4},
             {QStringLiteral("BLOOD"), 1},
             {QStringLiteral("RH"), 1},
             {QStringLiteral("MRSA"), 2},
             {QStringLiteral("KAZOKU"), QStringLiteral("妻と二人暮らし")},
             {QStringLiteral("KEYP1"), QStringLiteral("妻")},
             {QStringLiteral("R1NAME"), QStringLiteral("看護 花子")},
             {QStringLiteral("R1ZOKU"), QStringLiteral("妻")},
             {QStringLiteral("R1ADR"), QStringLiteral("東京都港区")},
             {QStringLiteral("R1TEL"), QStringLiteral("090-1111-2222")},
             {QStringLiteral("IDOU"), QStringLiteral("一部介助")},
             {QStringLiteral("HOKOU"), QStringLiteral("車椅子（自立）")},
             {QStringLiteral("IH3"), 1},
             {QStringLiteral("IH17"), 1},
             {QStringLiteral("NKEIKA"), QStringLiteral("入院後、抗菌薬で軽快。")},
             {QStringLiteral("TOKKI"), QStringLiteral("転倒注意")}});
    const auto doc = print(10);
    ASSERT_TRUE(doc);
    // The temporary directory removes the PDF when the test ends. On failure, writePdf's error
    // text is shown in the assertion message.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
    QString error;
    ASSERT_TRUE(print::writePdf(*doc, pdf, &error)) << error.toStdString();
    const QString text = testsupport::pdfText(pdf);
    // Each text must survive into the PDF's extracted text, including decoded choices such as the
    // care level and joined procedure lists such as "点滴，服薬".
    for (const QString &t : {QStringLiteral("看護要約"), QStringLiteral("[作成中]"), QStringLiteral("看護 太郎"),
                             QStringLiteral("国民健康保険"), QStringLiteral("認定済（要介護２）"), QStringLiteral("肺炎"),
                             QStringLiteral("高血圧症"), QStringLiteral("糖尿病"), QStringLiteral("MRSA(-)"),
                             QStringLiteral("点滴，服薬"), QStringLiteral("転倒注意"), QStringLiteral("外来受診を継続")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
}

}  // namespace
}  // namespace summarytest
