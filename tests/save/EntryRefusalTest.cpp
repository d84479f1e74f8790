// The evaluation form's time and the closing date, given an entry that cannot
// be read and left by Tab or by a click on the save button: one warning, the
// focus back in the box, nothing written; then a readable entry saves what
// was typed.

#include "SaveFixture.h"

#include "EntryRefusal.h"
#include "FrmSetKakuteiU.h"
#include "TimeEditU.h"

#include <QDateEdit>

namespace savetest {
namespace {

using testsupport::Leave;

class EntryRefusalTest : public SaveTest {};

TEST_F(EntryRefusalTest, EvaluationTime)
{
    addStay(10, 1, 0, at(2024, 5, 1, 10, 0));
    int day = 10;
    for (Leave way : {Leave::Tab, Leave::ClickSave}) {
        SCOPED_TRACE(testsupport::nameOf(way));
        const QDate date(2024, 5, ++day);
        const QString onDay = QStringLiteral("\"NDTM\"::date = '%1'").arg(date.toString(Qt::ISODate));
        auto f = entry(10, date, 0, QStringLiteral("12:00"));
        ASSERT_TRUE(testsupport::showActive(f.get()));
        testsupport::expectRefused(*ui, f->pdeNtim, f->bbtnUpdate, way, QStringLiteral("2570"),
                                   QStringLiteral("評価時間が正しくありません。時:分で入力してください。"));
        EXPECT_EQ(rows(QStringLiteral("D_INPDT"), onDay), 0);
        EXPECT_FALSE(conn().inTransaction());
        testsupport::typeAndSave(f->pdeNtim, f->bbtnUpdate, QStringLiteral("0930"));
        EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'HH24:MI:SS') FROM \"RIV2\".\"D_INPDT\" WHERE ") + onDay),
                  QStringLiteral("09:30:00"));
    }
}

TEST_F(EntryRefusalTest, ClosingDate)
{
    const QString closingDay = QStringLiteral("SELECT TO_CHAR(\"DTM1\",'YYYY-MM-DD') FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10");
    for (Leave way : {Leave::Tab, Leave::ClickSave}) {
        SCOPED_TRACE(testsupport::nameOf(way));
        setSystem(10, QStringLiteral("\"DTM1\" = '2024-03-31'"));
        TFrmSetKakutei dlg;
        ASSERT_TRUE(testsupport::showActive(&dlg));
        testsupport::expectRefused(*ui, dlg.dtpDte, dlg.bbtnUpdate, way, QStringLiteral("20240431"),
                                   QStringLiteral("日付が正しくありません。"));
        EXPECT_EQ(scalar(closingDay), QStringLiteral("2024-03-31"));
        ui->answers.enqueue(true);
        testsupport::typeAndSave(dlg.dtpDte, dlg.bbtnUpdate, QStringLiteral("2024/4/30"));
        EXPECT_EQ(scalar(closingDay), QStringLiteral("2024-04-30"));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

}  // namespace
}  // namespace savetest
