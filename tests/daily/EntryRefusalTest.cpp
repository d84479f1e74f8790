// The daily list's date and the monthly grid's month, given an entry that
// cannot be read and left by Tab or by a click on 最新の情報に更新: one
// warning, the focus back in the box, the list not read again; then a
// readable entry is the one the list is read for.

#include "DailyFixture.h"
#include "EntryRefusal.h"
#include "FrmMainSelect2U.h"
#include "FrmMainSelectU.h"
#include "IniFile.h"
#include "widgets/plDateEdit.h"
#include "widgets/plYearMonthEdit.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace daily {
namespace {

using testsupport::Leave;

class EntryRefusalTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        EnsureAppFolder();
        QFile::remove(IniFileName());
        organisation();
        patient(1, QStringLiteral("かな"), QStringLiteral("患者"), 0, QStringLiteral("1950-01-01"));
    }
    void TearDown() override
    {
        if (FrmMainSelect)
            delete FrmMainSelect.data();
        if (FrmMainSelect2)
            delete FrmMainSelect2.data();
        QFile::remove(IniFileName());
        DailyTest::TearDown();
    }
    // A stay in June 2024, gone from the database once the list shows it: a
    // list read again then shows no row.
    void stayShownThenGone()
    {
        stretch(Stretch(1, 1, "2024-06-03 10:00"));
    }
    void removeStays() { exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\"")); }
    UiScript ui;
};

TEST_F(EntryRefusalTest, DailyDate)
{
    for (Leave way : {Leave::Tab, Leave::ClickSave}) {
        SCOPED_TRACE(testsupport::nameOf(way));
        stayShownThenGone();
        auto *f = new TFrmMainSelect;
        FrmMainSelect = f;
        f->setWindowState(Qt::WindowNoState);
        f->resize(1100, 560);
        ASSERT_TRUE(testsupport::showActive(f));
        f->dtpDte->setDate(QDate(2024, 6, 10));
        f->bbtnRefreshClick();
        ASSERT_EQ(f->list().recordCount(), 1);
        removeStays();
        testsupport::expectRefused(ui, f->dtpDte, f->bbtnRefresh, way, QStringLiteral("20240632"),
                                   QStringLiteral("日付が正しくありません。"));
        EXPECT_EQ(f->list().recordCount(), 1);
        EXPECT_EQ(f->dtpDte->date(), QDate(2024, 6, 10));
        testsupport::typeAndSave(f->dtpDte, f->bbtnRefresh, QStringLiteral("20240611"));
        EXPECT_EQ(f->dtpDte->date(), QDate(2024, 6, 11));
        EXPECT_EQ(f->list().recordCount(), 0);
        delete f;
    }
}

TEST_F(EntryRefusalTest, MonthlyGridMonth)
{
    for (Leave way : {Leave::Tab, Leave::ClickSave}) {
        SCOPED_TRACE(testsupport::nameOf(way));
        stayShownThenGone();
        auto *f = new TFrmMainSelect2;
        FrmMainSelect2 = f;
        f->setWindowState(Qt::WindowNoState);
        f->resize(1100, 560);
        ASSERT_TRUE(testsupport::showActive(f));
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->started(); }, 5000));
        f->pdeYM->setDate(QDate(2024, 6, 1));
        f->bbtnRefreshClick();
        ASSERT_EQ(f->list().recordCount(), 1);
        removeStays();
        testsupport::expectRefused(ui, f->pdeYM, f->bbtnRefresh, way, QStringLiteral("202413"),
                                   QStringLiteral("年月が正しくありません。"));
        EXPECT_EQ(f->list().recordCount(), 1);
        EXPECT_EQ(f->pdeYM->date(), QDate(2024, 6, 1));
        testsupport::typeAndSave(f->pdeYM, f->bbtnRefresh, QStringLiteral("202407"));
        EXPECT_EQ(f->pdeYM->date(), QDate(2024, 7, 1));
        EXPECT_EQ(f->list().recordCount(), 0);
        delete f;
    }
}

}  // namespace
}  // namespace daily
