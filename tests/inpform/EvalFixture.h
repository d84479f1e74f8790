#pragma once
// Shared fixture of the evaluation-entry tests: a ward with rooms and staff,
// patients and stays, stored evaluations, and the input form opened headless.

#include "CoreDbTest.h"
#include "Seed.h"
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

inline QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// An evaluation by the ward's first nurse (EvalDbTest::kStaff).
struct Eval : testsupport::Evaluation {
    Eval() { SHOCD = 101; }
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
        testsupport::insertRow(conn(), "M_SHOKU",
                               {{"SHOCD", code}, {"RNO", 1}, {"ACTKBN", 1}, {"SHONM", name}, {"SORT", sort}, {"DELKBN", 0}});
        testsupport::insertRow(conn(), "M_SHOKIN",
                               {{"SHOCD", code}, {"BYOCD", ward}, {"HDTESTR", from}, {"HDTEEND", to}});
    }

    void addPatient(int id, const QString &name = QStringLiteral("山田　太郎"))
    {
        testsupport::insertRow(conn(), "M_KANJA",
                               {{"ID", id}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", "ヤマダ　タロウ"}, {"NAME", name},
                                {"SEX", 0}, {"BIRTH", "1950-04-01"}, {"DELKBN", 0}});
    }

    // One stretch of the ward; TAIKBN 0 with an open end.
    void addStay(int ntkno, int id, int bksyu, const QDateTime &nyu, const QDateTime &tai = QDateTime(),
                 int taikbn = 0, int room = 301, int nntkno = 0, int khkbn = 0)
    {
        testsupport::Stay s(ntkno, id, nyu);
        s.ends(tai, taikbn).kind(bksyu).at(kWard, room);
        s.NNTKNO = nntkno;
        s.KHKBN = khkbn;
        testsupport::insertStay(conn(), s);
    }

    void addEval(const Eval &e) { testsupport::insertEvaluation(conn(), e); }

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
