#pragma once
// A ward on 2024-07-10 for the bulk copy and the sheets: stretches,
// evaluations with their basis texts and sub-items, evaluators.

#include "CoreDbTest.h"
#include "FrmMainSelectU.h"
#include "FrmSetHyoU.h"
#include "IniFile.h"
#include "Seed.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QString>

namespace bulk {

using testsupport::insertRow;
using testsupport::Stay;

class BulkTest : public testsupport::CoreDbTest {
public:
    // Seeding is public for the case tables' seed functions.
    void run(const QString &sql) { exec(sql); }
    const QDate D{2024, 7, 10};

    // First day of the general-ward item version valid on D.
    QDate versionStart()
    {
        return QDate::fromString(scalar(QStringLiteral("SELECT TO_CHAR(MAX(\"YDTESTR\"), 'YYYY-MM-DD') FROM \"RIV2\".\"M_HYOFLD\""
                                                       " WHERE \"BKSYU\" = 0 AND \"YDTESTR\" <= '2024-07-10'")),
                                 Qt::ISODate);
    }
    void stay(const Stay &s) { testsupport::insertStay(conn(), s); }
    // An evaluation with SHOCD 1 and the given items ("A01=1,B01=2").
    void eval(int INPKNO, int NTKNO, int BKSYU, int ACTKBN, const QString &ndtm, const QString &items = QString(),
              int GAI = 0, int EFKFLG = 0)
    {
        testsupport::Evaluation e(INPKNO, NTKNO, BKSYU, ACTKBN, ndtm);
        e.SHOCD = 1;
        if (GAI == 1)
            e.placeholder();
        else
            e.EFKFLG = EFKFLG;
        for (const QString &kv : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList p = kv.split(QLatin1Char('='));
            e.item(p[0].toLatin1().constData(), p[1].toInt());
        }
        testsupport::insertEvaluation(conn(), e);
    }
    void basis(int INPKNO, int NTKNO, const QString &b01)
    {
        insertRow(conn(), "D_INPDTK", {{"INPKNO", INPKNO}, {"RNO", 1}, {"NTKNO", NTKNO}, {"NKBN", 1}, {"B01", b01}});
    }
    void sub(int INPKNO, int BKSYU, int AB, int HYNO, int POS, int U01)
    {
        insertRow(conn(), "D_INPDTU", {{"INPKNO", INPKNO}, {"BKSYU", BKSYU}, {"AB", AB}, {"HYNO", HYNO}, {"POS", POS},
                                       {"RNO", 1}, {"NKBN", 1}, {"U01", U01}});
    }
    void evaluator(int SHOCD, const QString &name, int BYOCD, const QString &from, int sort = 0)
    {
        insertRow(conn(), "M_SHOKU", {{"SHOCD", SHOCD}, {"RNO", 1}, {"ACTKBN", 1}, {"DELKBN", 0}, {"SHONM", name},
                                      {"SORT", sort}});
        insertRow(conn(), "M_SHOKIN", {{"SHOCD", SHOCD}, {"BYOCD", BYOCD}, {"HDTESTR", from}});
    }
    // The new evaluations of a stretch on D: "A01|A07|B01|C01|time|ACTKBN|SHOCD|basis B01|sub U01s".
    QString copied(int NTKNO)
    {
        return scalar(QStringLiteral(
            "SELECT string_agg(concat_ws('|', I.\"A01\", I.\"A07\", I.\"B01\", I.\"C01\", TO_CHAR(I.\"NDTM\", 'HH24:MI:SS'),"
            " I.\"ACTKBN\", I.\"SHOCD\", COALESCE(K.\"B01\", '-'),"
            " COALESCE((SELECT string_agg(U.\"U01\"::text, ',' ORDER BY U.\"HYNO\") FROM \"RIV2\".\"D_INPDTU\" U"
            " WHERE U.\"INPKNO\" = I.\"INPKNO\"), '-')), ';')"
            " FROM \"RIV2\".\"D_INPDT\" I LEFT JOIN \"RIV2\".\"D_INPDTK\" K ON K.\"INPKNO\" = I.\"INPKNO\""
            " WHERE I.\"NTKNO\" = %1 AND I.\"INSUSERID\" = 'copier' AND I.\"NKBN\" = 1").arg(NTKNO));
    }
};

// The daily screen's bulk copy: ward 1 (東病棟, room 101), department 1 and
// evaluator 5 of ward 1, copies made as "copier", no settings file.
class DailyBulkTest : public BulkTest {
protected:
    void SetUp() override
    {
        BulkTest::SetUp();
        gstrUserID = QStringLiteral("copier");
        EnsureAppFolder();
        QFile::remove(IniFileName());
        insertRow(conn(), "M_BYOTO", {{"BYOCD", 1}, {"BYONM", QStringLiteral("東病棟")}, {"DSPKBN", 0}});
        insertRow(conn(), "M_ROOM", {{"BYOCD", 1}, {"ROOMNO", 101}, {"ROOMNM", QStringLiteral("101号室")}, {"DSPKBN", 0}});
        insertRow(conn(), "M_KA", {{"KACD", 1}, {"KANM", QStringLiteral("内科")}, {"KARNM", QStringLiteral("内")}, {"DSPKBN", 0}});
        evaluator(5, QStringLiteral("看護　五"), 1, "2024-01-01");
    }
    void TearDown() override
    {
        if (FrmMainSelect)
            delete FrmMainSelect.data();
        QFile::remove(IniFileName());
        BulkTest::TearDown();
    }
    // The daily screen on ward BYOCD and `day`, its list read.
    TFrmMainSelect *open(int BYOCD, const QDate &day)
    {
        auto *f = new TFrmMainSelect;
        FrmMainSelect = f;
        f->setWindowState(Qt::WindowNoState);
        f->show();
        f->cmbByo->setCurrentIndex(f->cmbByo->findData(BYOCD));
        f->dtpDte->setDate(day);
        f->LoadDayList();
        return f;
    }
    int copies() { return count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INSUSERID\" = 'copier'")); }
};

// Answers the bulk-copy dialog as the nurse does: evaluator loaded,
// " 実 行" pressed.
inline int confirmBulkDialog(QDialog *d)
{
    auto *f = qobject_cast<TFrmSetHyo *>(d);
    if (!f || !f->LoadBulkOptions())
        return int(QDialog::Rejected);
    f->bbtnExecClick();
    return f->result();
}

}  // namespace bulk
