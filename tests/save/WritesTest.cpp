// What a new evaluation, a correction and a delete write, and a write that
// fails.

#include "SaveFixture.h"

#include "FrmInpUFldU.h"

#include <QCheckBox>

using namespace savetest;

namespace {

class WritesTest : public HandEntryTest {
protected:
    // Sets the handler for the next modal dialog. It takes the dialog as the sub-item form, ticks
    // the boxes numbered in `boxes` and accepts. It must be set before the choose that opens the
    // dialog, and a second call replaces it. Box k ends up in column Uk: {3, 11} gives
    // "0010000000100" below.
    void tickInDialog(QList<int> boxes)
    {
        ui->onModal = [boxes](QDialog *d) {
            auto *u = qobject_cast<TFrmInpUFld *>(d);
            u->show();
            for (int k : boxes)
                u->checkBox(k)->setChecked(true);
            u->accept();
            return u->result();
        };
    }

    // Joins one row's columns with '/'. concat_ws leaves NULLs out, so nullable columns are asked
    // as "IS NULL" and come back as t or f.
    QString row(const QString &table, const QString &cols, const QString &where)
    {
        return scalar(QStringLiteral("SELECT concat_ws('/', %1) FROM \"RIV2\".\"%2\" WHERE %3").arg(cols, table, where));
    }
};

}  // namespace

TEST_F(WritesTest, NewCorrectionAndDeleteAcrossTheThreeTables)
{
    // The highest number counts whatever its state.
    Eval gone;
    gone.INPKNO = 41;
    gone.NKBN = 3;
    gone.NTKNO = 10;
    gone.NDTM = at(2025, 6, 1, 8, 0);
    addEval(gone);

    // A new entry on 2025-06-01 at 09:30, with every item already at position 0.
    auto f = entry(10, QDate(2025, 6, 1), 0, QStringLiteral("09:30"));
    tickInDialog({3, 11});
    // Item index 5 of group A is column A06 and breakdown item HYNO 60; position 2 opens the
    // sub-item dialog handled by the line above.
    choose(*f, 0, 5, 2);
    tickInDialog({1});
    // Group C item index 6 at position 1 gives C07 = 1, plus the AB 2, HYNO 70 breakdown row with
    // U01 ticked.
    choose(*f, 2, 6, 1);
    choose(*f, 1, 1, 2);
    choose(*f, 1, 7, 1);
    // The edited basis text of B item index 1 goes to D_INPDTK.B02, and B01 stays NULL.
    f->basisCombo(1)->setEditText(QStringLiteral("全介助"));
    f->cmbSHO->setCurrentIndex(f->cmbSHO->findData(102));
    f->bbtnUpdateClick();
    ASSERT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    // 42 is one above the NKBN 3 evaluation 41 seeded first.
    EXPECT_EQ(f->FintINPKNO, 42);

    // Expected: RNO 1, NKBN 1, ACTKBN 1 (the day's only evaluation), SHOCD 102 from the combo, A06
    // 2, B02 2, B08 1, C07 1, and no UPDDTM on a new row.
    EXPECT_EQ(row(QStringLiteral("D_INPDT"),
                  QStringLiteral("\"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS'),"
                                 " \"SHOCD\", \"GAI\", \"EFKFLG\", \"A06\", \"B02\", \"B08\", \"C07\", \"INSUSERID\","
                                 " \"UPDDTM\" IS NULL"),
                  QStringLiteral("\"INPKNO\" = 42")),
              QStringLiteral("1/10/1/0/1/2025-06-01 09:30:00/102/0/0/2/2/1/1/admin/t"));
    EXPECT_EQ(row(QStringLiteral("D_INPDTK"), QStringLiteral("\"RNO\", \"NTKNO\", \"NKBN\", \"B01\" IS NULL, \"B02\", \"INSUSERID\""),
                  QStringLiteral("\"INPKNO\" = 42")),
              QStringLiteral("1/10/1/t/全介助/admin"));
    // One breakdown row per owner; a new evaluation leaves its stamps empty.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat_ws(':', \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\","
                                    " concat(\"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\"),"
                                    " \"INSDTM\" IS NULL), ' ' ORDER BY \"AB\", \"HYNO\") FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = 42")),
              QStringLiteral("0:60:2:1:1:0010000000100:t 2:70:1:1:1:1000000000000:t"));

    // Correction: the old version is superseded everywhere, the new one is RNO 2.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"EFKFLG\" = 1 WHERE \"INPKNO\" = 42"));
    ui->clear();
    // Opening number 42 loads the stored version instead of zeroing the items. No time is set, so
    // the stored 09:30 is kept.
    auto c = entry(10, QDate(2025, 6, 1), 0, QString(), 42);
    EXPECT_EQ(down(*c, 0, 5), 2);
    choose(*c, 0, 5, 0);  // clears the sub-items of position 2
    c->bbtnUpdateClick();
    ASSERT_EQ(c->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(c->FintRNO, 2);
    // Each table holds one superseded RNO 1 row stamped by admin and one current RNO 2 row.
    // D_INPDTU has two of each, one per owner (AB 0 and AB 2).
    for (const char *t : {"D_INPDT", "D_INPDTK", "D_INPDTU"}) {
        SCOPED_TRACE(t);
        const QString table = QLatin1String(t);
        EXPECT_EQ(rows(table, QStringLiteral("\"INPKNO\" = 42 AND \"RNO\" = 1 AND \"NKBN\" = 2 AND \"UPDUSERID\" = 'admin'"
                                             " AND \"UPDDTM\" IS NOT NULL")),
                  table == QLatin1String("D_INPDTU") ? 2 : 1);
        EXPECT_EQ(rows(table, QStringLiteral("\"INPKNO\" = 42 AND \"RNO\" = 2 AND \"NKBN\" = 1")),
                  table == QLatin1String("D_INPDTU") ? 2 : 1);
    }
    // A06 is back to 0, and EFKFLG is 0 although the UPDATE above set it to 1 on the stored row.
    EXPECT_EQ(row(QStringLiteral("D_INPDT"), QStringLiteral("\"A06\", \"EFKFLG\", \"ACTKBN\", TO_CHAR(\"NDTM\",'HH24:MI:SS')"),
                  QStringLiteral("\"INPKNO\" = 42 AND \"RNO\" = 2")),
              QStringLiteral("0/0/1/09:30:00"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"INPKNO\" = 42 AND \"RNO\" = 1 AND \"ACTKBN\" = 0")), 1);
    // A correction stamps its breakdown rows; a pressed owner keeps its ticks.
    EXPECT_EQ(rows(QStringLiteral("D_INPDTU"), QStringLiteral("\"RNO\" = 2 AND \"INSUSERID\" = 'admin' AND \"INSDTM\" IS NOT NULL")), 2);
    // The AB 2 owner was not changed and keeps U01; the AB 0 owner moved off position 2 and loses
    // U03 and U11.
    EXPECT_EQ(row(QStringLiteral("D_INPDTU"), QStringLiteral("\"U01\", \"U03\", \"U11\""),
                  QStringLiteral("\"RNO\" = 2 AND \"AB\" = 2")),
              QStringLiteral("1/0/0"));
    EXPECT_EQ(row(QStringLiteral("D_INPDTU"), QStringLiteral("\"U03\", \"U11\""), QStringLiteral("\"RNO\" = 2 AND \"AB\" = 0")),
              QStringLiteral("0/0"));

    // Delete: NKBN 3 everywhere; the breakdown rows keep their stamps.
    ui->clear();
    auto d = entry(10, QDate(2025, 6, 1), 0, QString(), 42);
    // The queued true answers the confirmation question checked below.
    ui->answers.enqueue(true);
    d->bbtnDeleteClick();
    EXPECT_TRUE(ui->saw(QStringLiteral("削除してよろしいですか？")));
    ASSERT_EQ(d->result(), QDialog::Accepted) << allTexts().toStdString();
    // The delete touches only the current RNO 2: NKBN 3 and ACTKBN 0 in D_INPDT, the user stamp in
    // D_INPDTK, and in D_INPDTU NKBN 3 with UPDDTM still NULL.
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"INPKNO\" = 42 AND \"RNO\" = 2 AND \"NKBN\" = 3 AND \"ACTKBN\" = 0"
                                                             " AND \"UPDUSERID\" = 'admin'")),
              1);
    EXPECT_EQ(rows(QStringLiteral("D_INPDTK"), QStringLiteral("\"RNO\" = 2 AND \"NKBN\" = 3 AND \"UPDUSERID\" = 'admin'")), 1);
    EXPECT_EQ(rows(QStringLiteral("D_INPDTU"), QStringLiteral("\"RNO\" = 2 AND \"NKBN\" = 3 AND \"UPDDTM\" IS NULL")), 2);
    // With 41 at NKBN 3 and 42 deleted, no D_INPDT row is left at NKBN 1.
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"NKBN\" = 1")), 0);
}

// Without any stored evaluation, numbering starts at 1.
TEST_F(WritesTest, FirstNumberIsOne)
{
    auto f = entry(10, QDate(2025, 6, 1), 0, QStringLiteral("09:30"));
    f->bbtnUpdateClick();
    ASSERT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDT\"")), QStringLiteral("1"));
}

TEST_F(WritesTest, FailedWriteKeepsTheEntry)
{
    // The trigger raises on every D_INPDTK insert, so any save that writes that table fails. The
    // D_INPDT count of 0 below shows that nothing of the attempt stays.
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".test_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no space left'; END $$ LANGUAGE plpgsql"));
    exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE INSERT ON \"RIV2\".\"D_INPDTK\" FOR EACH ROW EXECUTE FUNCTION \"RIV2\".test_refuse()"));
    auto f = entry(10, QDate(2025, 6, 1), 0, QStringLiteral("09:30"));
    // B item index 1 at position 2 must survive the failure: it is still shown at 2 afterwards and
    // is stored as B02 = 2 on the retry.
    choose(*f, 1, 1, 2);
    f->bbtnUpdateClick();
    ASSERT_FALSE(ui->messages.isEmpty());
    // The error's class, CR LF, its text.
    EXPECT_TRUE(ui->last()->text.startsWith(QStringLiteral("db::DbError\r\n"))) << ui->last()->text.toStdString();
    EXPECT_TRUE(ui->last()->text.contains(QStringLiteral("no space left")));
    EXPECT_EQ(ui->last()->caption, QStringLiteral("評価入力"));
    EXPECT_TRUE(f->isVisible());
    // No number is kept from the failed attempt, so the retry below takes number 1.
    EXPECT_EQ(f->FintINPKNO, 0);
    EXPECT_EQ(down(*f, 1, 1), 2);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(rows(QStringLiteral("D_INPDT")), 0);

    // Once the cause is gone the same entry saves as a new evaluation.
    exec(QStringLiteral("DROP TRIGGER test_refuse ON \"RIV2\".\"D_INPDTK\""));
    ui->clear();
    f->bbtnUpdateClick();
    EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"INPKNO\" = 1 AND \"RNO\" = 1 AND \"B02\" = 2")), 1);
}

// The form opens version 1 of evaluation 1. The UPDATE and the RNO 2 row then supersede it while
// the form is open, so its save is refused with the conflict message. That leaves the test's RNO 2
// as the only NKBN 1 row.
TEST_F(WritesTest, CorrectionOfAVersionSupersededElsewhere)
{
    Eval e;
    e.INPKNO = 1;
    e.NTKNO = 10;
    e.NDTM = at(2025, 6, 1, 8, 0);
    e.ACTKBN = 1;
    addEval(e);
    auto f = entry(10, QDate(2025, 6, 1), 0, QString(), 1);
    // Another workstation corrects it meanwhile.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NKBN\" = 2 WHERE \"INPKNO\" = 1"));
    e.RNO = 2;
    addEval(e);
    f->bbtnUpdateClick();
    EXPECT_EQ(allTexts(), QStringLiteral("データ矛盾が発生しました。再処理が必要です。"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDT"), QStringLiteral("\"NKBN\" = 1")), 1);
    EXPECT_FALSE(conn().inTransaction());
}

// Version 1 (NKBN 2, ACTKBN 0) and version 2 (NKBN 1, ACTKBN 1) both have A06 at 2. The D_INPDTU
// insert gives each an NKBN 1 breakdown row for AB 0, HYNO 60, POS 2, with version 1 ticking U01
// and version 2 ticking U03.
TEST_F(WritesTest, CorrectionTakesItsOwnSubItemsNotAnOutdatedCurrentRow)
{
    Eval e;
    e.INPKNO = 1;
    e.NTKNO = 10;
    e.NDTM = at(2025, 6, 1, 8, 0);
    e.ACTKBN = 0;
    e.NKBN = 2;
    e.item("A06", 2);
    addEval(e);
    e.RNO = 2;
    e.NKBN = 1;
    e.ACTKBN = 1;
    addEval(e);
    // An older correction left version 1's row current next to version 2's.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\", "
                        "\"U01\", \"U02\", \"U03\", \"U04\", \"U05\", \"U06\", \"U07\", \"U08\", \"U09\", \"U10\", \"U11\", \"U12\", \"U13\") VALUES "
                        "(1, 0, 0, 60, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                        "(1, 0, 0, 60, 2, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));

    auto c = entry(10, QDate(2025, 6, 1), 0, QString(), 1);
    // The form's sub-item state for that breakdown row must come from version 2, the one it
    // opened, so only U03 is set.
    const TUFld *a06 = nullptr;
    for (const TUFld &u : c->FaryUFld)
        if (u.AB == 0 && u.HYNO == 60 && u.POS == 2)
            a06 = &u;
    ASSERT_NE(a06, nullptr);
    EXPECT_EQ(a06->USTS.UFld, (std::array<int, 13>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Saved unchanged: version 3 holds version 2's ticks, and it alone is current.
    c->bbtnUpdateClick();
    ASSERT_EQ(c->result(), QDialog::Accepted) << allTexts().toStdString();
    // Version 3 also gets an AB 2, HYNO 70 row with no ticks. Both older breakdown rows, version
    // 1's stale one included, end at NKBN 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(concat_ws(':', \"AB\", \"HYNO\", \"POS\", \"RNO\","
                                    " concat(\"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\")),"
                                    " ' ' ORDER BY \"AB\", \"HYNO\") FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = 1 AND \"NKBN\" = 1")),
              QStringLiteral("0:60:2:3:0010000000000 2:70:1:3:0000000000000"));
    EXPECT_EQ(rows(QStringLiteral("D_INPDTU"), QStringLiteral("\"INPKNO\" = 1 AND \"RNO\" < 3 AND \"NKBN\" = 2")), 2);
}
