#pragma once
// Shared fixture of the evaluation-entry tests: a ward with rooms and staff,
// patients and stays, stored evaluations, and the input form opened headless.

#include "CoreDbTest.h"
#include "EvalRulesU.h"
#include "FrmInpHyoukaU.h"
#include "TimeEditU.h"
#include "ui/Ui.h"
#include "widgets/ShadowLabel.h"
#include "widgets/ShineSpeedButton.h"

#include <QPlainTextEdit>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QTabWidget>
#include <array>
#include <memory>

namespace evaltest {

inline QString q(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

inline QString ts(const QDateTime &dt)
{
    return dt.isValid() ? q(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QStringLiteral("::timestamp")
                        : QStringLiteral("NULL");
}

inline QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

struct Eval {
    int INPKNO = 0;
    int RNO = 1;
    int NTKNO = 0;
    int BKSYU = 0;
    QDateTime NDTM;
    int ACTKBN = 0;
    int GAI = 0;
    int NKBN = 1;
    int SHOCD = 101;
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
};

class EvalDbTest : public testsupport::CoreDbTest {
protected:
    static constexpr int kWard = 1;
    static constexpr int kStaff = 101;

    void SetUp() override
    {
        CoreDbTest::SetUp();
        gintUserShoCD = kStaff;
        ui = std::make_unique<UiScript>();
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_BYOTO\" (\"BYOCD\", \"BYONM\", \"DSPKBN\") VALUES (1, '東３病棟', 0)"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOM\" (\"BYOCD\", \"ROOMNO\", \"ROOMNM\", \"DSPKBN\", \"BKSYU\", \"CLRKBN\")"
                            " VALUES (1, 301, '301号室', 0, 0, 0), (1, 302, '無菌室', 0, 0, 1)"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"DSPKBN\") VALUES (1, '内科', 0)"));
        addStaff(kStaff, QStringLiteral("看護　花子"), 1, at(2000, 1, 1), QDateTime());
        addStaff(102, QStringLiteral("看護　次郎"), 2, at(2000, 1, 1), QDateTime());
    }

    void TearDown() override
    {
        dmMAIN->ADOCPOST.rollbackQuietly();
        ui.reset();
        CoreDbTest::TearDown();
    }

    // Answers every message box and modal dialog of the test.
    std::unique_ptr<UiScript> ui;

    void addStaff(int code, const QString &name, int sort, const QDateTime &from, const QDateTime &to,
                  int ward = kWard)
    {
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHONM\", \"SORT\", \"DELKBN\")"
                            " VALUES (%1, 1, 1, %2, %3, 0)")
                 .arg(code)
                 .arg(q(name))
                 .arg(sort));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKIN\" (\"SHOCD\", \"BYOCD\", \"HDTESTR\", \"HDTEEND\") VALUES (%1, %2, %3, %4)")
                 .arg(code)
                 .arg(ward)
                 .arg(ts(from), ts(to)));
    }

    void addPatient(int id, const QString &name = QStringLiteral("山田　太郎"))
    {
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\", \"RNO\", \"ACTKBN\", \"KANA\", \"NAME\", \"SEX\", \"BIRTH\", \"DELKBN\")"
                            " VALUES (%1, 1, 1, 'ヤマダ　タロウ', %2, 0, '1950-04-01', 0)")
                 .arg(id)
                 .arg(q(name)));
    }

    // One stretch; TAIKBN 0 with an open end.
    void addStay(int ntkno, int id, int bksyu, const QDateTime &nyu, const QDateTime &tai = QDateTime(),
                 int taikbn = 0, int room = 301, int nntkno = 0, int khkbn = 0)
    {
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\","
                            " \"KACD\", \"JOGAI\", \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\","
                            " \"KHKBN\") VALUES (%1, 1, 1, %2, %3, %4, 1, 0, 1, %5, 0, 1, %6, %7, %8, %9)")
                 .arg(ntkno)
                 .arg(id)
                 .arg(ts(nyu), ts(tai))
                 .arg(taikbn)
                 .arg(room)
                 .arg(bksyu)
                 .arg(nntkno ? nntkno : ntkno)
                 .arg(khkbn));
    }

    void addEval(const Eval &e)
    {
        QString cols = QStringLiteral("\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"SHOCD\", \"GAI\", \"EFKFLG\"");
        QString vals = QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8, %9, 0")
                           .arg(e.INPKNO)
                           .arg(e.RNO)
                           .arg(e.NTKNO)
                           .arg(e.NKBN)
                           .arg(e.BKSYU)
                           .arg(e.ACTKBN)
                           .arg(ts(e.NDTM))
                           .arg(e.SHOCD)
                           .arg(e.GAI);
        for (int i = 0; i < 15; ++i) {
            cols += QStringLiteral(", \"A%1\"").arg(i + 1, 2, 10, QLatin1Char('0'));
            vals += QStringLiteral(", %1").arg(e.A[i]);
        }
        for (int i = 0; i < 13; ++i) {
            cols += QStringLiteral(", \"B%1\"").arg(i + 1, 2, 10, QLatin1Char('0'));
            vals += QStringLiteral(", %1").arg(e.B[i]);
        }
        for (int i = 0; i < 9; ++i) {
            cols += QStringLiteral(", \"C%1\"").arg(i + 1, 2, 10, QLatin1Char('0'));
            vals += QStringLiteral(", %1").arg(e.C[i]);
        }
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (%1) VALUES (%2)").arg(cols, vals));
    }

    void setSystem(int code, const QString &assignments)
    {
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET %1 WHERE \"CODE\" = %2").arg(assignments).arg(code));
    }

    // Opens the form as an opener would and lets its start run.
    std::unique_ptr<TFrmInpHyouka> openForm(int ntkno, int inpkno, const QDate &day, int bksyu)
    {
        auto f = std::make_unique<TFrmInpHyouka>();
        f->FintNTKNO = ntkno;
        f->FintINPKNO = inpkno;
        f->FdtmNDTE = QDateTime(day, QTime(0, 0));
        f->FintBKSYU = bksyu;
        f->show();
        QApplication::processEvents();
        return f;
    }

    // Clicks option p of item i of group g as the nurse would.
    static void choose(TFrmInpHyouka &f, int g, int i, int p)
    {
        TShineSpeedButton *b = f.optionButton(g, i, p);
        ASSERT_NE(b, nullptr) << "no option " << g << "/" << i << "/" << p;
        b->click();
    }

    // Every item of every group at position 0.
    static void chooseAllZero(TFrmInpHyouka &f)
    {
        for (int g = 0; g < 3; ++g)
            f.SetGroupZero(g);
    }

    static int down(TFrmInpHyouka &f, int g, int i)
    {
        for (int p = 0;; ++p) {
            TShineSpeedButton *b = f.optionButton(g, i, p);
            if (!b)
                return -1;
            if (b->isDown())
                return p;
        }
    }
};

}  // namespace evaltest
