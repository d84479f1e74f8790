/*
 * Helpers for the patient-list tests: they seed wards, rooms, departments, patients and stretches
 * on the fixture's connection, run the reports' CSV writer and page drawing, and drive a screen's
 * two output buttons. stretch inserts the stay through the shared seed, then updates its D_NTDATA
 * row with the columns the seed leaves out. CSV and screen output go into the fixture's temporary
 * dir and are compared as raw bytes with golden files. Pages are recorded by a preview on paper
 * number 9, the number expectOutputs also requires of a screen's preview.
 */
#include "Reports3Fixture.h"

#include "Golden.h"
#include "ReportKitU.h"
#include "print/plPrev.h"
#include "ui/Ui.h"

#include <QPushButton>

#include <QFile>
#include <gtest/gtest.h>

namespace reports3 {

using testsupport::insertRow;

void ListTest::seedMasters()
{
    db::Connection &c = conn();
    testsupport::insertWard(c, 1, QStringLiteral("東病棟"));
    testsupport::insertWard(c, 2, QStringLiteral("西病棟"));
    testsupport::insertRoom(c, 1, 101, QStringLiteral("101号室"));
    testsupport::insertRoom(c, 1, 102, QStringLiteral("102号室"));
    testsupport::insertRoom(c, 2, 201, QStringLiteral("201号室"));
    testsupport::insertDept(c, 1, QStringLiteral("内科"), QStringLiteral("内"));
    testsupport::insertDept(c, 2, QStringLiteral("外科"), QStringLiteral("外"));
}

void ListTest::patient(int ID, const QString &NAME, const QString &KANA, int SEX, const QString &BIRTH)
{
    insertRow(conn(), QStringLiteral("M_KANJA"),
              {{QStringLiteral("ID"), ID},
               {QStringLiteral("RNO"), 1},
               {QStringLiteral("ACTKBN"), 1},
               {QStringLiteral("KANA"), KANA},
               {QStringLiteral("NAME"), NAME},
               {QStringLiteral("SEX"), SEX},
               {QStringLiteral("BIRTH"), BIRTH},
               {QStringLiteral("DELKBN"), 0}});
}

void ListTest::stretch(const testsupport::Stay &s, int ZAIKBN, int DKBN, int JRIYU, const QString &BIKO)
{
    testsupport::insertStay(conn(), s);
    db::Query q(conn());
    // Keyed by the NTKNO and RNO of the stay just inserted, so the defaults of 0 and an empty
    // remark overwrite whatever the seed left in these columns.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = :ZAIKBN, \"DKBN\" = :DKBN,"));
    q.add(QStringLiteral("       \"JRIYU\" = :JRIYU, \"BIKO\" = :BIKO"));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"RNO\" = :RNO"));
    q.setInt(QStringLiteral("ZAIKBN"), ZAIKBN);
    q.setInt(QStringLiteral("DKBN"), DKBN);
    q.setInt(QStringLiteral("JRIYU"), JRIYU);
    q.setStr(QStringLiteral("BIKO"), BIKO, 100);
    q.setInt(QStringLiteral("NTKNO"), s.NTKNO);
    q.setInt(QStringLiteral("RNO"), s.RNO);
    q.execSql();
}

QByteArray ListTest::csvBytes(const QStringList &lines)
{
    // Every call reuses out.csv in the fixture's temporary dir.
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    QString err;
    EXPECT_TRUE(rpt::SaveCsvLines(file, lines, &err)) << err.toStdString();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

print::Document ListTest::pages(TPrinterOrientation o, const std::function<void(TplPrev &)> &draw)
{
    TplSetPrinter sp;
    sp.SetPaperNumber(9);
    sp.SetOrientation(o);
    sp.CallSetting();
    TplPrev prev;
    prev.plSetPrinter = &sp;
    // draw runs between BeginDoc and EndDoc, so every page it records ends up in the returned
    // document.
    prev.BeginDoc();
    draw(prev);
    prev.EndDoc();
    return *prev.Document();
}

void ListTest::expectOutputs(UiScript &ui, QPushButton *csv, QPushButton *print, const QString &csvCaption,
                             const QString &golden, const QString &title, print::Orientation o)
{
    ui.clear();
    const QString file = dir.filePath(QStringLiteral("screen.csv"));
    // Removed first so that a file left by an earlier call cannot pass as this click's output.
    QFile::remove(file);
    ui.fileNames.enqueue(file);
    csv->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages[0].caption, csvCaption);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), reports::readGolden(golden));
    // Print comes only after the CSV check, and exactly one preview is expected because ui was
    // cleared at the start.
    print->click();
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, title);
    EXPECT_EQ(ui.previews[0]->orientation, o);
    EXPECT_EQ(ui.previews[0]->paperNumber, 9);
}

}  // namespace reports3
