// A stay change re-fits the evaluations of every stretch of the stay, the
// valid marks of their days included. Another workstation saving or
// deleting an evaluation of another stretch of the stay at the same moment
// decides one of those days too: the change must not go ahead on it, or the
// day ends with two valid evaluations (or a deleted one back).

#include "CancelStayU.h"
#include "ConnectionCut.h"
#include "DayBestU.h"
#include "EvalRulesU.h"
#include "FrmInpNyuU.h"
#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"
#include "SaveEvalU.h"
#include "StayFixture.h"
#include "StayFormKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace staytest;

namespace {

// The other workstation: an evaluation writer of the input form on a
// session of its own. Its transaction stays open until this workstation
// waits for one of its locks, or is done without.
class OtherWorkstation {
public:
    OtherWorkstation(const QString &service, int waiterPid, const std::function<void(db::Query &)> &work)
    {
        m_thread = std::thread([this, service, waiterPid, work] {
            try {
                db::Connection c(QStringLiteral("WORKSTATION2"));
                c.open(service, QStringLiteral("postgres"), QString());
                c.beginTrans();
                {
                    db::Query q(c);
                    work(q);
                }
                m_stage = 1;
                testsupport::WaitUntilWaiting(c, waiterPid, m_done);
                c.commitTrans();
                m_stage = 2;
            } catch (const std::exception &e) {
                m_error = QString::fromUtf8(e.what());
                m_stage = -1;
            }
        });
        // Connections are opened one at a time: opening sets the process's zone.
        while (m_stage == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~OtherWorkstation() { finish(); }
    // 1 while its work is open, -1 when it failed.
    int stage() const { return m_stage; }
    // Lets it commit; true when it did.
    bool finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_stage == 2;
    }
    QString error() const { return m_error; }

private:
    std::thread m_thread;
    std::atomic<int> m_stage{0};
    std::atomic<bool> m_done{false};
    QString m_error;
};

class RefitRaceTest : public StayDbTest {
protected:
    // Numbers of the current valid evaluations of the stretch on the day.
    QString validNumbers(int ntkno, const QString &day)
    {
        return scalar(QStringLiteral("SELECT string_agg(\"INPKNO\"::text, ',' ORDER BY \"INPKNO\") FROM \"RIV2\".\"D_INPDT\""
                                     " WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1 AND \"ACTKBN\" = 1"
                                     " AND TO_CHAR(\"NDTM\",'YYYY-MM-DD') = '%2'")
                          .arg(ntkno)
                          .arg(day));
    }
    // The patient's stay rows, every version.
    QString stays(int id)
    {
        return scalar(QStringLiteral("SELECT string_agg(concat_ws('/', \"NTKNO\", \"RNO\", \"NKBN\", \"TAIDTM\", \"TAIKBN\"), ' '"
                                     " ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = %1")
                          .arg(id));
    }
    void addEvaluation(int inpkno, int ntkno, const QDateTime &ndtm, int actkbn)
    {
        testsupport::Evaluation e(inpkno, ntkno, 0, actkbn, ndtm);
        e.SHOCD = 101;
        testsupport::insertEvaluation(conn(), e);
    }
};

enum class TChange { Transfer, Discharge, CancelDischarge, CancelTransferIn, AdmissionCorrection };
enum class TOther { Saves, Deletes };

}  // namespace

TEST_F(RefitRaceTest, StayChangeRefusedWhileAnotherStretchIsEvaluated)
{
    const QString cancelLocked = QStringLiteral("他で使用中のためロックされています。現在取消できません。");
    struct Case {
        const char *name;
        TChange change;
        TOther other;
        QString refusal;
    };
    const Case cases[] = {
        {"transfer, new evaluation", TChange::Transfer, TOther::Saves, stay::kMsgEvalLocked},
        {"transfer, deletion", TChange::Transfer, TOther::Deletes, stay::kMsgEvalLocked},
        {"discharge, new evaluation", TChange::Discharge, TOther::Saves, stay::kMsgEvalLocked},
        {"discharge, deletion", TChange::Discharge, TOther::Deletes, stay::kMsgEvalLocked},
        {"discharge cancelled, new evaluation", TChange::CancelDischarge, TOther::Saves, cancelLocked},
        {"discharge cancelled, deletion", TChange::CancelDischarge, TOther::Deletes, cancelLocked},
        {"transfer-in cancelled, new evaluation", TChange::CancelTransferIn, TOther::Saves, cancelLocked},
        {"transfer-in cancelled, deletion", TChange::CancelTransferIn, TOther::Deletes, cancelLocked},
        {"admission corrected, new evaluation", TChange::AdmissionCorrection, TOther::Saves, stay::kMsgEvalLocked},
        {"admission corrected, deletion", TChange::AdmissionCorrection, TOther::Deletes, stay::kMsgEvalLocked},
    };
    TDayChoice choice;
    choice.Kptn = GetRevisionIndex(at(2024, 5, 3));
    choice.Kijun = GetKijun(0, at(2024, 5, 3));
    TJudgeResult judge;
    {
        std::array<int, 15> A{};
        const std::array<int, 13> B{}, U{};
        const std::array<int, 9> C{};
        JudgeCriteria(choice.Kptn, 0, A, B, C, U, choice.Kijun, judge);
    }
    const int pid = testsupport::BackendPid(conn());

    int n = 0;
    for (const Case &k : cases) {
        ++n;
        SCOPED_TRACE(k.name);
        ui->clear();
        // Patient 10 + n: stretch a from 05-01, transferred on 05-05 into b
        // (discharged on 05-08 for the cancellation). On a day of the
        // stretch the change does not lock (05-03 of a, or 05-06 of b when
        // the admission is corrected), Y at 09:00 is valid (entered after X,
        // equal, it won), Z at 12:00 and X at 15:00 are not; the re-fitting
        // itself would choose X.
        const int id = 10 + n, a = 10 * n + 1, b = 10 * n + 2;
        const bool later = k.change == TChange::AdmissionCorrection;
        const int e = later ? b : a;
        const QDate date = later ? QDate(2024, 5, 6) : QDate(2024, 5, 3);
        const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
        const int Y = 100 * n + 1, Z = 100 * n + 2, X = 100 * n + 3;
        addPatient(id, QStringLiteral("患者"), 0, QStringLiteral("1950-01-01"));
        addStay(a, id, at(2024, 5, 1, 10, 0), 0, a, at(2024, 5, 5, 9, 59, 59), 2);
        if (k.change == TChange::CancelDischarge)
            addStay(b, id, at(2024, 5, 5, 10, 0), 0, a, at(2024, 5, 8, 10, 0), 1);
        else
            addStay(b, id, at(2024, 5, 5, 10, 0), 0, a);
        addEvaluation(Y, e, QDateTime(date, QTime(9, 0)), 1);
        addEvaluation(Z, e, QDateTime(date, QTime(12, 0)), 0);
        addEvaluation(X, e, QDateTime(date, QTime(15, 0)), 0);
        const QString before = stays(id);
        choice.NTKNO = e;
        choice.Day = date;

        // The other workstation saves a new evaluation of that day (it wins
        // and becomes the valid one) or deletes X (Z becomes valid), and
        // has not committed yet.
        int saved = 0;
        OtherWorkstation other(service, pid, [&](db::Query &q) {
            if (k.other == TOther::Saves) {
                LockStayStretch(q, e);
                q.close();
                TEvalRecord r;
                r.NTKNO = e;
                r.SHOCD = 101;
                r.NDTM = day + QStringLiteral(" 13:00:00");
                TSaveChoice c;
                c.choose = true;
                c.day = choice;
                c.judge = judge;
                saved = SaveNewEvaluation(q, r, c);
            } else {
                LockStayStretch(q, e);
                LockStretchEvaluations(q, e);
                MarkEvaluationDeleted(q, X, 1);
                ChooseDayValidAtDelete(q, choice);
            }
        });
        ASSERT_EQ(other.stage(), 1) << other.error().toStdString();

        // Meanwhile this workstation changes the stay.
        switch (k.change) {
        case TChange::Transfer: {
            auto f = std::make_unique<TFrmInpTen>();
            f->FintMNTKNO = b;
            f->show();
            QApplication::processEvents();
            f->pdeTDTM->setValue(at(2024, 5, 8, 10, 0));
            stayform::selectCode(f->cmbBYO, 2);
            f->bbtnUpdate->click();
            break;
        }
        case TChange::Discharge: {
            auto f = std::make_unique<TFrmInpTai>();
            f->FintNTKNO = b;
            f->show();
            QApplication::processEvents();
            f->pdeTDTM->setValue(at(2024, 5, 8, 10, 0));
            f->bbtnUpdate->click();
            break;
        }
        case TChange::CancelDischarge:
            cancel::CancelDischarge(b);
            break;
        case TChange::CancelTransferIn:
            cancel::CancelTransferIn(a, b, 0);
            break;
        case TChange::AdmissionCorrection: {
            auto f = std::make_unique<TFrmInpNyu>();
            f->FintKNO = a;
            f->FintUPD = 1;
            f->show();
            QApplication::processEvents();
            f->edtBIKO->setText(QStringLiteral("x"));
            f->bbtnUpdate->click();
            break;
        }
        }
        EXPECT_FALSE(conn().inTransaction());
        ASSERT_TRUE(other.finish()) << other.error().toStdString();

        EXPECT_EQ(allTexts(), k.refusal);
        EXPECT_EQ(stays(id), before);
        // The day as the other workstation left it: one valid evaluation,
        // the deleted one gone.
        EXPECT_EQ(validNumbers(e, day), QString::number(k.other == TOther::Saves ? saved : Z));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1 AND \"NKBN\" = 1").arg(X)),
                  k.other == TOther::Saves ? 1 : 0);
    }
}
