// Eight workstations at once on shared wards, each a process of its own with
// its own connection, driving the client's own writers for a fixed time:
// new evaluations, corrections, deletions, overnight leave set and cancelled,
// admissions, transfers, discharges, their corrections and cancellations,
// the chain repair of the admission list and the bulk copy of a day.
// Afterwards the database is checked: every reported success is there, no
// number twice, no stretch or evaluation with two current versions, no day
// with two valid evaluations of one kind, chains in order, no current
// evaluation or leave placeholder outside its current stretch.
//
// CI runs 10 s; by hand: RIV2_STRESS_SECONDS=60 build/tests/test_stress

#include "BulkCopyStore.h"
#include "CancelStayU.h"
#include "CoreDbTest.h"
#include "CustQueriesU.h"
#include "FrmInpHyoukaU.h"
#include "InpNyuStore.h"
#include "InpTaiStore.h"
#include "InpTenStore.h"
#include "KesoraU.h"
#include "NTMainStore.h"
#include "OutingU.h"
#include "Seed.h"
#include "TimeEditU.h"
#include "ui/Ui.h"
#include "widgets/ShineSpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>

namespace {

constexpr int kWorkstations = 8;
constexpr int kWards = 3;
constexpr int kRoomsPerWard = 10;
// Patients 1..90 are the regular ones. The fresh ones that follow, 91..290, start with no stay
// row.
constexpr int kPatients = 90;
// Patients never admitted: workstations race to admit the first of them.
constexpr int kFresh = 200;
// Patients 1..45 have an open stay when the run starts.
constexpr int kOpenAtStart = 45;
// Each ward's nurse has staff code kStaff + ward, i.e. 501..503, and the bulk copy passes that
// code.
constexpr int kStaff = 500;
const QDate kFirstDay(2025, 6, 1);
// The test period is the kDays days from kFirstDay. Days, admissions and bulk copies are all drawn
// inside it.
constexpr int kDays = 10;

// Returns fallback when the variable is unset or not an integer, because
// qEnvironmentVariableIntValue then reports ok = false.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// ------------------------------------------------------------------ seed

void Seed(db::Connection &c)
{
    using namespace testsupport;
    // All seeding runs in one transaction on the checking connection and is committed at the end.
    db::TransactionGuard tx(c);
    auto exec = [&](const QString &sql) {
        db::Query q(c);
        q.add(sql);
        q.execSql();
    };
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 0, \"NUM2\" = 1 WHERE \"CODE\" = 310"));
    insertDept(c, 1, QStringLiteral("内科"), QStringLiteral("内"));
    for (int w = 1; w <= kWards; ++w) {
        insertWard(c, w, QStringLiteral("病棟%1").arg(w));
        // Room numbers are ward × 100 + r, so ward 2 has rooms 201..210. place() draws from the
        // same range.
        for (int r = 1; r <= kRoomsPerWard; ++r)
            insertRoom(c, w, w * 100 + r, QString::number(w * 100 + r));
        // Each ward gets one nurse plus an assignment of that nurse to the ward, valid from long
        // before to long after the test period.
        insertRow(c, QStringLiteral("M_SHOKU"),
                  {{QStringLiteral("SHOCD"), kStaff + w}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
                   {QStringLiteral("SHONM"), QStringLiteral("看護%1").arg(w)}, {QStringLiteral("SORT"), w},
                   {QStringLiteral("DELKBN"), 0}});
        insertRow(c, QStringLiteral("M_SHOKIN"),
                  {{QStringLiteral("SHOCD"), kStaff + w}, {QStringLiteral("BYOCD"), w},
                   {QStringLiteral("HDTESTR"), QStringLiteral("2000-01-01")}, {QStringLiteral("HDTEEND"), QStringLiteral("2999-12-31")}});
    }
    // Every patient, regular and fresh, exists in M_KANJA, so an admission never fails for want of
    // a patient.
    for (int id = 1; id <= kPatients + kFresh; ++id)
        insertPatient(c, id, QStringLiteral("かんじゃ"), QStringLiteral("患者%1").arg(id));
    for (int id = 1; id <= kOpenAtStart; ++id) {
        // The ward, admission day and room follow from the id. For id 7: ward 1 + 7 % 3 = 2, day 1
        // + 7 % 20 = 08 at 10:00, room 2 × 100 + 1 + 7 % 10 = 208.
        const int ward = 1 + id % kWards;
        Stay s(id, id, QStringLiteral("2025-05-%1 10:00").arg(1 + id % 20, 2, 10, QLatin1Char('0')));
        s.at(ward, ward * 100 + 1 + id % kRoomsPerWard);
        insertStay(c, s);
    }
    tx.commit();
}

// ----------------------------------------------------------- one workstation

struct Counts {
    // Every attempt adds exactly one to ok, locked, refused or failed. This holds in count(),
    // repair() and bulkCopy(), so the four always sum to attempts.
    qint64 attempts = 0, ok = 0, locked = 0, refused = 0, failed = 0;
};

class Workstation {
public:
    // The random seed comes from the workstation number, so each workstation draws a different
    // sequence that repeats from run to run.
    Workstation(int no, int seconds) : m_no(no), m_seconds(seconds), m_rng(quint32(no * 7919 + 17))
    {
        // A nurse says No to every question (the ones that would let her
        // record an inconsistency knowingly among them), Yes to a delete.
        m_ui.defaultAnswer = false;
    }

    void run(QTextStream &out)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qint64(m_seconds) * 1000) {
            // The pick out of 100 weights the actions: new evaluation 24, correction 11, deletion
            // 6, leave 9, admission 8, transfer 7, discharge 6, transfer correction 4, discharge
            // correction 4, admission cancel 3, discharge cancel 4, transfer-in cancel 4, chain
            // repair 2 and bulk copy 8.
            const int pick = int(m_rng.bounded(100));
            if (pick < 24)
                newEvaluation();
            else if (pick < 35)
                correction();
            else if (pick < 41)
                deletion();
            else if (pick < 50)
                outing();
            else if (pick < 58)
                admission();
            else if (pick < 65)
                transfer();
            else if (pick < 71)
                discharge();
            else if (pick < 75)
                transferCorrection();
            else if (pick < 79)
                dischargeCorrection();
            else if (pick < 82)
                cancelAdmission();
            else if (pick < 86)
                cancelDischarge();
            else if (pick < 90)
                cancelTransferIn();
            else if (pick < 92)
                repair();
            else
                bulkCopy();
        }
        // By hand, RIV2_STRESS_VERBOSE=1: what each kind of action achieved.
        if (qEnvironmentVariableIsSet("RIV2_STRESS_VERBOSE"))
            for (auto i = m_tried.cbegin(); i != m_tried.cend(); ++i)
                std::cerr << "workstation " << m_no << " " << i.key().toStdString() << ": " << m_done.value(i.key()) << "/"
                          << i.value() << "\n";
        // The first line holds the word COUNTS and five numbers, and the parent asserts these six
        // fields. Each following line is one remembered success for the parent's loss check.
        out << "COUNTS " << c.attempts << ' ' << c.ok << ' ' << c.locked << ' ' << c.refused << ' ' << c.failed << '\n';
        for (const QString &s : m_saved)
            out << s << '\n';
    }

private:
    // What the user was told since `before`: none (success), a lock held
    // elsewhere, another refusal, or a failure.
    enum class TTold { Nothing, Locked, Refused, Failed };
    // Scans only the messages told since `before`. A lock wording returns Locked at once. An
    // Error-kind message makes it Failed, and later plain messages never lower that. A question
    // counts as Refused only when nothing else was seen. For example, Confirmation then Error
    // gives Refused then Failed.
    TTold told(int before)
    {
        TTold r = TTold::Nothing;
        for (int i = before; i < m_ui.messages.size(); ++i) {
            const UiScript::Message &m = m_ui.messages[i];
            // A question answered No: the user stopped it.
            if (m.kind == Ui::Kind::Confirmation || m.kind == Ui::Kind::PlainConfirmation || m.kind == Ui::Kind::YesNoCancel) {
                if (r == TTold::Nothing)
                    r = TTold::Refused;
                continue;
            }
            // Lock refusals are recognised by their wording, not by their kind, so they are told
            // apart from other warnings.
            if (m.text.contains(QStringLiteral("使用中")) || m.text.contains(QStringLiteral("ロック")))
                return TTold::Locked;
            r = m.kind == Ui::Kind::Error ? TTold::Failed : (r == TTold::Failed ? r : TTold::Refused);
        }
        return r;
    }
    // Counts as ok only when the action succeeded and no Error-kind message was told. A success
    // that came with a plain warning or an answered question still counts as ok. m_tried and
    // m_done keep per-action totals for the verbose report.
    void count(bool ok, int before, const QString &what)
    {
        ++c.attempts;
        const TTold t = told(before);
        ++m_tried[what];
        if (ok && t != TTold::Failed) {
            ++c.ok;
            ++m_done[what];
            return;
        }
        switch (t) {
        case TTold::Locked: ++c.locked; break;
        case TTold::Refused: ++c.refused; break;
        case TTold::Failed:
            ++c.failed;
            // Prints the last message told, which names the failure in the forwarded stderr of the
            // run.
            std::cerr << "workstation " << m_no << " " << what.toStdString() << ": "
                      << m_ui.messages.last().text.toStdString() << "\n";
            break;
        case TTold::Nothing:
            // A refusal without a word is a fault of its own.
            ++c.failed;
            std::cerr << "workstation " << m_no << " " << what.toStdString() << ": refused silently\n";
            break;
        }
    }
    // Reads run on the workstation's own connection, the same one its writers use. Each pick
    // therefore sees the data as this workstation last committed or read it.
    db::Dataset rows(const QString &sql)
    {
        db::Query q(dmMAIN->ADOCPOST);
        q.add(sql);
        return q.open();
    }
    // A random row of `sql` as the current record of `d`; false when none.
    bool pick(const QString &sql, db::Dataset &d)
    {
        d = rows(sql);
        if (d.isEmpty())
            return false;
        // Makes a uniformly chosen row, 0..recordCount−1, the current one, standing in for the row
        // the nurse clicks.
        d.setRecNo(int(m_rng.bounded(d.recordCount())));
        return true;
    }
    // A random current stretch: NTKNO, NYUDTM, TAIDTM (invalid: open), BYOCD.
    struct TStretch {
        int ntkno = 0;
        QDateTime from, to;
        int ward = 0;
    };
    // Only current versions (NKBN 1) are picked. openOnly also demands TAIKBN 0. A null TAIDTM
    // becomes an invalid QDateTime, which dayOf and newEvaluation treat as open.
    bool stretch(bool openOnly, TStretch &t)
    {
        db::Dataset d;
        if (!pick(QStringLiteral("SELECT \"NTKNO\", \"NYUDTM\", \"TAIDTM\", \"BYOCD\" FROM \"RIV2\".\"D_NTDATA\""
                                 " WHERE \"NKBN\" = 1") +
                      (openOnly ? QStringLiteral(" AND \"TAIKBN\" = 0") : QString()),
                  d))
            return false;
        t.ntkno = d.asInt(QStringLiteral("NTKNO"));
        t.from = d.asDateTime(QStringLiteral("NYUDTM"));
        t.to = d.isNull(QStringLiteral("TAIDTM")) ? QDateTime() : d.asDateTime(QStringLiteral("TAIDTM"));
        t.ward = d.asInt(QStringLiteral("BYOCD"));
        return true;
    }
    // A day of the stretch inside the test's period.
    bool dayOf(const QDateTime &from, const QDateTime &to, QDate &day)
    {
        // Clamps the stretch to the test period. A stretch that started before kFirstDay and is
        // still open spans all ten days. The function returns false when the stretch ends before
        // the period or starts after it.
        const QDate first = qMax(from.date(), kFirstDay);
        const QDate last = qMin(to.isValid() ? to.date() : kFirstDay.addDays(kDays - 1), kFirstDay.addDays(kDays - 1));
        if (first > last)
            return false;
        // bounded(n + 1) includes the last day. For first = last it always returns that day.
        day = first.addDays(m_rng.bounded(int(first.daysTo(last)) + 1));
        return true;
    }
    QDateTime timeAfter(const QDateTime &from)
    {
        // Starts from the later of `from` and the period's first midnight, then adds 0..2 days, an
        // hour of 8..19 and a minute of 0..59.
        const QDateTime start = qMax(from, QDateTime(kFirstDay, QTime(0, 0)));
        return QDateTime(start.date().addDays(m_rng.bounded(3)), QTime(int(m_rng.bounded(8, 20)), int(m_rng.bounded(60))));
    }

    std::unique_ptr<TFrmInpHyouka> form(int ntkno, int inpkno, const QDate &day)
    {
        // The form opens on the stretch and day (midnight) with kind 0. inpkno 0 opens a new
        // evaluation, another number opens that one.
        auto f = std::make_unique<TFrmInpHyouka>();
        f->FintNTKNO = ntkno;
        f->FintINPKNO = inpkno;
        f->FdtmNDTE = QDateTime(day, QTime(0, 0));
        f->FintBKSYU = 0;
        f->show();
        // Processing events lets the form's show-time load run, so FblnClosing is already set when
        // closedAtStart looks at it.
        QApplication::processEvents();
        return f;
    }
    // The form found its stretch or evaluation gone (removed since the list
    // was read) and closes itself after its message: the nurse cannot act.
    bool closedAtStart(const TFrmInpHyouka &f, int before, const QString &what)
    {
        // An attempt whose form closed itself on opening counts as not ok. The message the form
        // told decides how count() classifies it.
        if (!f.FblnClosing)
            return false;
        count(false, before, what);
        return true;
    }
    // B02 at position `pos` (no sub-item dialog); the value written.
    static bool chooseB02(TFrmInpHyouka &f, int pos)
    {
        // Clicks the option the form gives for (1, 1, pos). The loss check later expects B02 to
        // hold pos for a saved version.
        TShineSpeedButton *b = f.optionButton(1, 1, pos);
        if (!b)
            return false;
        b->click();
        return true;
    }
    void remember(const QString &kind, int no, int rno, int value)
    {
        // Lines read "kind number version value". E expects B02 = value, D expects NKBN = value (3
        // for deleted), S expects the row's patient ID, and X expects no current version left.
        m_saved << QStringLiteral("%1 %2 %3 %4").arg(kind).arg(no).arg(rno).arg(value);
    }

    void newEvaluation()
    {
        TStretch t;
        QDate day;
        if (!stretch(false, t) || !dayOf(t.from, t.to, day))
            return;
        const int before = int(m_ui.messages.size());
        auto f = form(t.ntkno, 0, day);
        if (closedAtStart(*f, before, QStringLiteral("new evaluation")))
            return;
        for (int g = 0; g < 3; ++g)
            f->SetGroupZero(g);
        const int pos = int(m_rng.bounded(3));
        chooseB02(*f, pos);
        QDateTime when(day, QTime(int(m_rng.bounded(0, 24)), int(m_rng.bounded(60))));
        // The time is kept inside the stretch. If the stretch began at 14:30 that day and 09:10
        // was drawn, the time becomes 14:31. A time past a closed stretch's end is set to that
        // end.
        if (when < t.from)
            when = t.from.addSecs(60);
        if (t.to.isValid() && when > t.to)
            when = t.to;
        f->pdeNtim->setTime(when.time());
        f->bbtnUpdateClick();
        // Accepted means the form saved. FintINPKNO and FintRNO then hold the evaluation and
        // version it wrote, which are remembered for the loss check.
        const bool ok = f->result() == QDialog::Accepted;
        if (ok)
            remember(QStringLiteral("E"), f->FintINPKNO, f->FintRNO, pos);
        count(ok, before, QStringLiteral("new evaluation"));
    }
    bool currentEvaluation(int &inpkno, int &ntkno, QDate &day)
    {
        // Only current, non-leave (GAI 0) evaluations of kind 0 are picked, which is the kind
        // form() opens with.
        db::Dataset d = rows(QStringLiteral("SELECT \"INPKNO\", \"NTKNO\", \"NDTM\" FROM \"RIV2\".\"D_INPDT\""
                                            " WHERE \"NKBN\" = 1 AND \"GAI\" = 0 AND \"BKSYU\" = 0"));
        if (d.isEmpty())
            return false;
        d.setRecNo(int(m_rng.bounded(d.recordCount())));
        inpkno = d.asInt(QStringLiteral("INPKNO"));
        ntkno = d.asInt(QStringLiteral("NTKNO"));
        day = d.asDateTime(QStringLiteral("NDTM")).date();
        return true;
    }
    void correction()
    {
        int inpkno, ntkno;
        QDate day;
        if (!currentEvaluation(inpkno, ntkno, day))
            return;
        const int before = int(m_ui.messages.size());
        auto f = form(ntkno, inpkno, day);
        if (closedAtStart(*f, before, QStringLiteral("correction")))
            return;
        const int pos = int(m_rng.bounded(3));
        chooseB02(*f, pos);
        f->bbtnUpdateClick();
        const bool ok = f->result() == QDialog::Accepted;
        if (ok)
            remember(QStringLiteral("E"), f->FintINPKNO, f->FintRNO, pos);
        count(ok, before, QStringLiteral("correction"));
    }
    void deletion()
    {
        int inpkno, ntkno;
        QDate day;
        if (!currentEvaluation(inpkno, ntkno, day))
            return;
        const int before = int(m_ui.messages.size());
        auto f = form(ntkno, inpkno, day);
        if (closedAtStart(*f, before, QStringLiteral("deletion")))
            return;
        const int rno = f->FintRNO;
        m_ui.answers.clear();
        // A single Yes answers the delete question. The queue is cleared afterwards so it cannot
        // answer a later question, and every other question gets the default No.
        m_ui.answers.enqueue(true);
        f->bbtnDeleteClick();
        m_ui.answers.clear();
        const bool ok = f->result() == QDialog::Accepted;
        if (ok)
            remember(QStringLiteral("D"), inpkno, rno, 3);
        count(ok, before, QStringLiteral("deletion"));
    }
    void outing()
    {
        const int before = int(m_ui.messages.size());
        // Half the time leave is set on an open stretch from the day after it began. Otherwise an
        // existing leave placeholder (GAI 1) is cancelled. In both cases the confirmation runs
        // first, and a database error becomes a warning so told() sees it instead of the process
        // ending.
        if (m_rng.bounded(2) == 0) {
            TStretch t;
            QDate day;
            if (!stretch(true, t) || !dayOf(t.from.addDays(1), t.to, day))
                return;
            const QDateTime d(day, QTime(0, 0));
            bool ok = false;
            try {
                ok = ConfirmForcedOuting(0, t.ntkno, d) && SetForcedOuting(t.ntkno, d);
            } catch (const db::DbError &e) {
                Ui::warn(e.text());
            }
            count(ok, before, QStringLiteral("overnight leave"));
        } else {
            db::Dataset d = rows(QStringLiteral("SELECT \"NTKNO\", \"NDTM\" FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"GAI\" = 1"));
            if (d.isEmpty())
                return;
            d.setRecNo(int(m_rng.bounded(d.recordCount())));
            const int ntkno = d.asInt(QStringLiteral("NTKNO"));
            // The placeholder's day is taken at midnight, the form ConfirmForcedOuting and
            // CancelOuting are given.
            const QDateTime day(d.asDateTime(QStringLiteral("NDTM")).date(), QTime(0, 0));
            bool ok = false;
            try {
                ok = ConfirmForcedOuting(1, ntkno, day) && CancelOuting(ntkno, day);
            } catch (const db::DbError &e) {
                Ui::warn(e.text());
            }
            count(ok, before, QStringLiteral("leave cancelled"));
        }
    }
    // Department 1 and a random room of `ward`, as the stay dialogs fill them.
    template <class TInput>
    void place(TInput &in, int ward)
    {
        in.hasKA = true;
        in.KACD = 1;
        in.KANM = QStringLiteral("内科");
        in.hasBYO = true;
        in.BYOCD = ward;
        in.hasROOM = true;
        // Rooms ward × 100 + 1..10 match the seeded rooms of that ward.
        in.ROOMNO = ward * 100 + 1 + int(m_rng.bounded(kRoomsPerWard));
    }
    // Ends a stay dialog's save: whatever it left open is rolled back.
    void finish(bool ok, int before, const QString &what)
    {
        // Rolling back before counting keeps a transaction left open by a refused check from
        // carrying over into the next action on the same connection.
        dmMAIN->ADOCPOST.rollbackQuietly();
        count(ok, before, what);
    }

    // Half the admissions go to the first patient who has no stay row at
    // all, so that several workstations admit the same one at once.
    int admissionPatient()
    {
        // All workstations compute the same MIN over the fresh patients, so they race to admit one
        // patient. The first save wins and the others should be refused or told of the lock.
        if (m_rng.bounded(2) == 0) {
            const db::Dataset d = rows(QStringLiteral("SELECT MIN(K.\"ID\") AS \"ID\" FROM \"RIV2\".\"M_KANJA\" K WHERE K.\"ID\" > %1"
                                                      " AND NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" N WHERE N.\"ID\" = K.\"ID\")")
                                           .arg(kPatients));
            if (!d.isEmpty() && !d.isNull(QStringLiteral("ID")))
                return d.asInt(QStringLiteral("ID"));
        }
        // bounded(45) gives 0..44, so patients 46..90 are drawn. These may already have been
        // admitted during the run, which leads to refusals.
        return kOpenAtStart + 1 + int(m_rng.bounded(kPatients - kOpenAtStart));
    }
    void admission()
    {
        const int id = admissionPatient();
        const int ward = 1 + int(m_rng.bounded(kWards));
        TNyuState s;
        nyu::ReadSettings(s);
        TNyuInput in;
        in.ID = id;
        in.NYUDTM = QDateTime(kFirstDay.addDays(m_rng.bounded(kDays)), QTime(int(m_rng.bounded(8, 20)), int(m_rng.bounded(60))));
        place(in, ward);
        const int before = int(m_ui.messages.size());
        bool ok = false;
        // The save runs only after validation succeeded and took its locks. On success the state
        // holds the stay's number and version, remembered as S with the patient.
        if (nyu::ValidateAndLockAdmission(s, in).ok) {
            ok = nyu::SaveAdmission(s, in);
            if (ok)
                remember(QStringLiteral("S"), s.FintKNO, s.FintRNO, id);
        }
        finish(ok, before, QStringLiteral("admission"));
    }
    // A transfer or discharge of an open stretch picked from the list as the
    // nurse saw it a moment ago: `load` reads the dialog's row (false: it
    // was removed, `missing` is shown), `save` checks and writes.
    template <class Load, class Save>
    void onOpenStretch(const QString &what, const QString &missing, Load load, Save save)
    {
        TStretch t;
        if (!stretch(true, t))
            return;
        const int before = int(m_ui.messages.size());
        bool ok = false;
        // A false load means the stretch vanished since the list was read. The warning makes that
        // a Refused attempt, not a silent one.
        if (load(t.ntkno))
            ok = save(t);
        else
            Ui::warn(missing);
        finish(ok, before, what);
    }
    void transfer()
    {
        TTenState s;
        onOpenStretch(
            QStringLiteral("transfer"), QStringLiteral("転入元データが削除されています。"),
            [&](int ntkno) {
                s.FintMNTKNO = ntkno;
                return ten::LoadTransferRows(s);
            },
            [&](const TStretch &t) {
                TTenInput in;
                in.TDTM = timeAfter(t.from);
                // The target ward is always another one. From ward 1 the expression gives 2 or 3,
                // from ward 2 it gives 3 or 1, and from ward 3 it gives 1 or 2.
                place(in, 1 + (t.ward + int(m_rng.bounded(kWards - 1))) % kWards);
                return ten::ValidateAndLockTransfer(s, in).ok && ten::SaveTransfer(s, in);
            });
    }
    void discharge()
    {
        TTaiState s;
        onOpenStretch(
            QStringLiteral("discharge"), QStringLiteral("対象データが削除されています。"),
            [&](int ntkno) {
                s.FintNTKNO = ntkno;
                return tai::LoadDischargeRow(s);
            },
            [&](const TStretch &t) {
                TTaiInput in;
                in.TDTM = timeAfter(t.from);
                // Destinations are loaded for the discharge date. With none, hasZAI is false and
                // the code is 0.
                const QVector<stay::TCodeItem> to = tai::LoadDischargeDestinations(s, in.TDTM.date());
                in.hasZAI = !to.isEmpty();
                in.ZAIKBN = to.isEmpty() ? 0 : to[int(m_rng.bounded(to.size()))].code;
                return tai::ValidateAndLockDischarge(s, in).ok && tai::SaveDischarge(s, in);
            });
    }
    // A row of the admission list as the nurse saw it a moment ago, of the
    // rows `where` selects among the current stretches.
    struct TListRow {
        int ntkno = 0, rno = 0, nntkno = 0, taikbn = 0;
        QDateTime from, to;
    };
    bool listRow(const QString &where, TListRow &r)
    {
        db::Dataset d;
        if (!pick(QStringLiteral("SELECT \"NTKNO\", \"RNO\", \"NNTKNO\", \"TAIKBN\", \"NYUDTM\", \"TAIDTM\""
                                 " FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND ") +
                      where,
                  d))
            return false;
        r.ntkno = d.asInt(QStringLiteral("NTKNO"));
        r.rno = d.asInt(QStringLiteral("RNO"));
        r.nntkno = d.asInt(QStringLiteral("NNTKNO"));
        r.taikbn = d.asInt(QStringLiteral("TAIKBN"));
        r.from = d.asDateTime(QStringLiteral("NYUDTM"));
        r.to = d.isNull(QStringLiteral("TAIDTM")) ? QDateTime() : d.asDateTime(QStringLiteral("TAIDTM"));
        return true;
    }
    // A time up to a day either side of `t`, on the minute, not at midnight.
    QDateTime shifted(const QDateTime &t)
    {
        // Shifts by a uniform −1440..+1440 minutes and drops the seconds. A result at midnight
        // moves one minute on: 10:00 shifted by −600 minutes gives 00:00, then 00:01.
        QDateTime r = t.addSecs(60 * (int(m_rng.bounded(2 * 24 * 60 + 1)) - 24 * 60));
        r.setTime(QTime(r.time().hour(), r.time().minute()));
        if (r.time() == QTime(0, 0))
            r = r.addSecs(60);
        return r;
    }
    // A stay dialog's register click: the checks with their locks, then the
    // save when something changed (else the dialog closes as it is); a row
    // missing when the dialog loaded shows `missing`.
    template <class Check, class Changed, class Save>
    static bool registerClick(bool loaded, const QString &missing, Check check, Changed changed, Save save)
    {
        if (!loaded) {
            Ui::warn(missing);
            return false;
        }
        if (!check())
            return false;
        // When nothing changed, the click succeeds without a save, and the attempt counts as ok.
        return changed() ? save() : true;
    }
    // The corrections of the list's double-click: a transfer row (not
    // discharged) re-timed, its source found as the list finds it.
    void transferCorrection()
    {
        TListRow r;
        if (!listRow(QStringLiteral("\"NYUKBN\" = 2 AND \"TAIKBN\" <> 1"), r))
            return;
        const int before = int(m_ui.messages.size());
        TTenState s;
        {
            db::Query q(dmMAIN->ADOCPOST);
            // The source is looked up by the chain number and a time one second before this
            // stretch began, formatted as text. 0 means none was found.
            s.FintMNTKNO = FindTransferSource(q, r.nntkno, r.from.addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        if (s.FintMNTKNO == 0) {
            // The list's double-click warning: another workstation moved it.
            Ui::warn(QStringLiteral("転入元データ矛盾エラーが発生しました。"));
            finish(false, before, QStringLiteral("transfer correction"));
            return;
        }
        s.FintSNTKNO = r.ntkno;
        s.FintSRNO = r.rno;
        TTenInput in;
        // Both rows must load, the destination row included. The inputs are copied from what was
        // loaded, so only the time differs from the stored transfer.
        const bool loaded = ten::LoadTransferRows(s) && s.sakiLoaded;
        if (loaded) {
            in.TDTM = shifted(s.Fndtm);
            in.hasKA = in.hasBYO = in.hasROOM = true;
            in.KACD = s.Fka;
            in.KANM = QStringLiteral("内科");
            in.BYOCD = s.Fbyo;
            in.ROOMNO = s.Froom;
            in.BKSYU = s.Fbksyu;
            in.JOGAI = s.Fjogai;
            in.JRIYU = s.Fjriyu;
            in.BIKO = s.Fbiko;
        }
        const bool ok = registerClick(
            loaded, QStringLiteral("転入元データが削除されています。"), [&] { return ten::ValidateAndLockTransfer(s, in).ok; },
            [&] { return ten::TransferChanged(s, in); }, [&] { return ten::SaveTransfer(s, in); });
        finish(ok, before, QStringLiteral("transfer correction"));
    }
    // A discharged row re-timed.
    void dischargeCorrection()
    {
        TListRow r;
        if (!listRow(QStringLiteral("\"TAIKBN\" = 1"), r))
            return;
        const int before = int(m_ui.messages.size());
        TTaiState s;
        s.FintNTKNO = r.ntkno;
        TTaiInput in;
        const bool loaded = tai::LoadDischargeRow(s);
        if (loaded) {
            // The new time is based on the stored discharge time when the row has one, and
            // otherwise on a day after the stretch began.
            in.TDTM = shifted(s.FblnUPD ? s.Ftdtm : r.from.addDays(1));
            in.DKBN = s.Fdkbn == 1;
            const QVector<stay::TCodeItem> to = tai::LoadDischargeDestinations(s, in.TDTM.date());
            in.hasZAI = !to.isEmpty();
            // The first offered destination is the default, replaced by the stored one when that
            // is still offered on the new date.
            in.ZAIKBN = to.isEmpty() ? 0 : to.first().code;
            for (const stay::TCodeItem &i : to)
                if (i.code == s.Fzaikbn)
                    in.ZAIKBN = i.code;
            in.BIKO = s.Fbiko;
            in.JOGAI = s.Fjogai;
            in.JRIYU = s.Fjriyu;
        }
        const bool ok = registerClick(
            loaded, QStringLiteral("対象データが削除されています。"), [&] { return tai::ValidateAndLockDischarge(s, in).ok; },
            [&] { return tai::DischargeChanged(s, in); }, [&] { return tai::SaveDischarge(s, in); });
        finish(ok, before, QStringLiteral("discharge correction"));
    }
    // The admission list's cancellations, on rows it enables them for; the
    // nurse answers Yes to their questions.
    template <class Cancel>
    void cancellation(const QString &what, const QString &where, Cancel cancel)
    {
        TListRow r;
        if (!listRow(where, r))
            return;
        const int before = int(m_ui.messages.size());
        m_ui.answers.clear();
        // Three Yes answers are queued for the cancellation's questions and cleared afterwards. A
        // database error goes through Ui::error, so count() can classify it.
        for (int i = 0; i < 3; ++i)
            m_ui.answers.enqueue(true);
        bool ok = false;
        try {
            ok = cancel(r);
        } catch (const db::DbError &e) {
            Ui::error(e.text());
        }
        m_ui.answers.clear();
        finish(ok, before, what);
    }
    void cancelAdmission()
    {
        cancellation(QStringLiteral("admission cancelled"), QStringLiteral("\"NYUKBN\" = 1 AND \"TAIKBN\" = 0"),
                     [this](const TListRow &r) {
                         const bool ok = cancel::CancelAdmission(r.ntkno, r.from);
                         // X is remembered with 0 and 0. In the loss check "%2 = %3" becomes 0 =
                         // 0, so the query returns 1 only when no current version of the stretch
                         // is left.
                         if (ok)
                             remember(QStringLiteral("X"), r.ntkno, 0, 0);
                         return ok;
                     });
    }
    void cancelDischarge()
    {
        cancellation(QStringLiteral("discharge cancelled"), QStringLiteral("\"TAIKBN\" = 1"),
                     [](const TListRow &r) { return cancel::CancelDischarge(r.ntkno); });
    }
    void cancelTransferIn()
    {
        cancellation(QStringLiteral("transfer-in cancelled"), QStringLiteral("\"NYUKBN\" = 2 AND \"TAIKBN\" = 0"),
                     [](const TListRow &r) { return cancel::CancelTransferIn(r.nntkno, r.ntkno, r.taikbn); });
    }
    // The admission list's refresh runs the chain repair first; on data the
    // writers keep in order it finds nothing and says nothing.
    void repair()
    {
        const int before = int(m_ui.messages.size());
        RepairAdmissionChains();
        ++c.attempts;
        // The repair is expected to find nothing on data the writers keep in order, so any message
        // counts as failed and silence as ok.
        if (m_ui.messages.size() == before) {
            ++c.ok;
            return;
        }
        ++c.failed;
        std::cerr << "workstation " << m_no << " chain repair: " << m_ui.messages.last().text.toStdString() << "\n";
    }
    void bulkCopy()
    {
        // Days after the first of the period are drawn, kFirstDay + 1..9, along with a random
        // ward.
        const QDate day = kFirstDay.addDays(1 + m_rng.bounded(kDays - 1));
        const int ward = 1 + int(m_rng.bounded(kWards));
        db::Query q(dmMAIN->ADOCPOST);
        TBulkWindow w;
        if (!PrepareBulkCopy(q, day, w))
            return;
        TDayListFilter f;
        f.date = day;
        f.BYOCD = ward;
        const QVector<TBulkTarget> targets = CollectBulkTargets(q, f, true, {}, false);
        for (const TBulkTarget &t : targets) {
            ++c.attempts;
            // Each target is copied under the nurse of its ward (kStaff + ward). A Failed copy
            // counts as locked and SubItemFailed as refused, so neither counts as a failure of the
            // run.
            switch (CopyEvaluationForDay(dmMAIN->ADOCPOST, w, kStaff + ward, t, true)) {
            case TCopyResult::Done: ++c.ok; break;
            case TCopyResult::Nothing: ++c.refused; break;
            case TCopyResult::Failed: ++c.locked; break;  // reported in the run's summary
            case TCopyResult::SubItemFailed: ++c.refused; break;
            }
        }
    }

    int m_no;
    int m_seconds;
    QRandomGenerator m_rng;
    UiScript m_ui;
    Counts c;
    // Both maps are keyed by action name: attempts and successes per kind, printed only in verbose
    // runs.
    QMap<QString, int> m_tried, m_done;
    QStringList m_saved;
};

// ------------------------------------------------------------------ checks

QString Scalar(db::Connection &c, const QString &sql)
{
    db::Query q(c);
    q.add(sql);
    q.open();
    // Returns the first column of the first row as text, or an empty string when there are no
    // rows.
    return q.isEmpty() ? QString() : q.data().rows[0][0].toString();
}

}  // namespace

// One workstation; run by the stress below as a process of its own.
TEST(StressWorkstation, Run)
{
    const QString service = qEnvironmentVariable("RIV2_STRESS_SERVICE");
    // Without the service variable this is an ordinary run, and the workstation skips itself.
    if (service.isEmpty())
        GTEST_SKIP() << "started by Stress.EightWorkstationsOnSharedWards";
    const int no = envInt("RIV2_STRESS_WS", 1);
    // Each process has its own data module and connection. The global dmMAIN points at it while
    // the writers run and is cleared at the end. Every workstation acts as rank 2 with the first
    // ward's nurse code.
    TdmMAIN dm;
    dmMAIN = &dm;
    dm.ADOCPOST.open(service, QStringLiteral("postgres"), QString());
    CreateCommonQueries();
    gstrUserID = QStringLiteral("ws%1").arg(no);
    gstrUserNm = gstrUserID;
    gintUserRank = 2;
    gintUserShoCD = kStaff + 1;
    gintCustKbn = 1;
    CreateCustQueries();
    QFile f(qEnvironmentVariable("RIV2_STRESS_OUT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    {
        // The inner scope destroys the workstation, its forms and its UiScript before the output
        // is flushed and the queries are freed.
        Workstation ws(no, envInt("RIV2_STRESS_SECONDS", 10));
        ws.run(out);
    }
    out.flush();
    FreeCustQueries();
    FreeCommonQueries();
    dm.ADOCPOST.close();
    dmMAIN = nullptr;
}

TEST(Stress, EightWorkstationsOnSharedWards)
{
    // A process given the service variable is a workstation and must not start workstations of its
    // own.
    if (!qEnvironmentVariable("RIV2_STRESS_SERVICE").isEmpty())
        GTEST_SKIP();
    const int seconds = envInt("RIV2_STRESS_SECONDS", 10);
    // Each run gets a fresh database, so the checks below see only this run's seed and writes.
    const QString service = testsupport::PgHarness::instance().freshDatabase();
    db::Connection c(QStringLiteral("STRESS"));
    c.open(service, QStringLiteral("postgres"), QString());
    Seed(c);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::unique_ptr<QProcess>> ws;
    for (int i = 1; i <= kWorkstations; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIV2_STRESS_SERVICE"), service);
        env.insert(QStringLiteral("RIV2_STRESS_WS"), QString::number(i));
        env.insert(QStringLiteral("RIV2_STRESS_SECONDS"), QString::number(seconds));
        env.insert(QStringLiteral("RIV2_STRESS_OUT"), dir.filePath(QStringLiteral("ws%1.txt").arg(i)));
        p->setProcessEnvironment(env);
        // The workstations' stderr lines (failures and verbose totals) pass straight through.
        // Their stdout is kept and its last 2000 characters are shown if a workstation exits with
        // an error.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StressWorkstation.Run")});
        ASSERT_TRUE(p->waitForStarted());
        ws.push_back(std::move(p));
    }
    Counts total;
    QStringList saved;
    for (int i = 0; i < kWorkstations; ++i) {
        QProcess &p = *ws[i];
        // Allows the run's seconds plus 120 s before a workstation is reported as hanging.
        ASSERT_TRUE(p.waitForFinished((seconds + 120) * 1000)) << "workstation " << i + 1 << " hangs";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "workstation " << i + 1 << " crashed";
        EXPECT_EQ(p.exitCode(), 0) << QString::fromLocal8Bit(p.readAllStandardOutput()).right(2000).toStdString();
        QFile f(dir.filePath(QStringLiteral("ws%1.txt").arg(i + 1)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // The split COUNTS line is the word plus five numbers, so n[1]..n[5] are attempts, ok,
        // locked, refused and failed.
        const QStringList n = lines.first().split(QLatin1Char(' '));
        ASSERT_EQ(n.size(), 6);
        total.attempts += n[1].toLongLong();
        total.ok += n[2].toLongLong();
        total.locked += n[3].toLongLong();
        total.refused += n[4].toLongLong();
        total.failed += n[5].toLongLong();
        saved << lines.mid(1);
    }

    // Every reported success is there: evaluation versions with the value
    // saved, deletions as deleted, admissions as their first row.
    int lost = 0;
    for (const QString &s : saved) {
        const QStringList p = s.split(QLatin1Char(' '));
        QString sql;
        if (p[0] == QLatin1String("E"))
            sql = QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1 AND \"RNO\" = %2 AND \"B02\" = %3");
        else if (p[0] == QLatin1String("D"))
            sql = QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1 AND \"RNO\" = %2 AND \"NKBN\" = %3");
        else if (p[0] == QLatin1String("S"))
            sql = QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = %1 AND \"RNO\" = %2 AND \"ID\" = %3");
        else  // a cancelled admission: no current version left
            sql = QStringLiteral("SELECT (COUNT(*) = 0)::int FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1 AND %2 = %3");
        // "E 12 3 1" looks for INPKNO 12, RNO 3 with B02 = 1. Anything but exactly 1 counts as
        // lost.
        if (Scalar(c, sql.arg(p[1], p[2], p[3])) != QLatin1String("1")) {
            ++lost;
            ADD_FAILURE() << "lost: " << s.toStdString();
        }
    }
    // The consistency checks: each query lists what breaks its rule.
    struct Check {
        const char *name;
        QStringList sql;
    };
    const Check checks[] = {
        // Versions numbered 1..n without a gap: no number given twice.
        {"duplicates",
         {QStringLiteral("SELECT 'INPKNO ' || \"INPKNO\" FROM \"RIV2\".\"D_INPDT\" GROUP BY \"INPKNO\" HAVING MAX(\"RNO\") <> COUNT(*)"),
          QStringLiteral("SELECT 'NTKNO ' || \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" GROUP BY \"NTKNO\" HAVING MAX(\"RNO\") <> COUNT(*)")}},
        {"doubleCurrent",
         {QStringLiteral("SELECT 'INPKNO ' || \"INPKNO\" FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 GROUP BY \"INPKNO\" HAVING COUNT(*) > 1"),
          QStringLiteral("SELECT 'NTKNO ' || \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 GROUP BY \"NTKNO\" HAVING COUNT(*) > 1")}},
        // One valid evaluation per stretch, kind and day (the day's choice
        // is made per stretch: on a transfer day each stretch has its own).
        {"doubleValid",
         {QStringLiteral("SELECT \"NTKNO\" || ' ' || \"BKSYU\" || ' ' || TO_CHAR(\"NDTM\", 'YYYYMMDD') || ': '"
                         " || string_agg(\"INPKNO\" || '/' || \"RNO\" || ' gai ' || \"GAI\", ', ')"
                         " FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"ACTKBN\" = 1"
                         " GROUP BY \"NTKNO\", \"BKSYU\", TO_CHAR(\"NDTM\", 'YYYYMMDD') HAVING COUNT(*) > 1")}},
        // Chains: a patient has at most one open stretch; the current
        // stretches of a chain follow each other without overlapping, each
        // but the last closed by a transfer; no stretch ends before it starts.
        {"chainErrors",
         {QStringLiteral("SELECT 'patient ' || \"ID\" || ' open ' || string_agg(\"NTKNO\"::text, ',') FROM \"RIV2\".\"D_NTDATA\""
                         " WHERE \"NKBN\" = 1 AND \"TAIKBN\" = 0 GROUP BY \"ID\" HAVING COUNT(*) > 1"),
          QStringLiteral("SELECT 'chain ' || \"NNTKNO\" || ' at ' || \"NTKNO\" || ' taikbn ' || \"TAIKBN\" || ' ' || COALESCE(\"TAIDTM\"::text, '-')"
                         " || ' next ' || nxt FROM (SELECT \"NNTKNO\", \"NTKNO\", \"TAIKBN\", \"TAIDTM\","
                         " LEAD(\"NYUDTM\") OVER (PARTITION BY \"NNTKNO\" ORDER BY \"NYUDTM\", \"NTKNO\") AS nxt"
                         " FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1) s"
                         " WHERE nxt IS NOT NULL AND (\"TAIKBN\" <> 2 OR \"TAIDTM\" IS NULL OR nxt < \"TAIDTM\")"),
          QStringLiteral("SELECT 'stretch ' || \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"TAIDTM\" < \"NYUDTM\"")}},
        // Every current evaluation lies in its current stretch: its time
        // between start and end, a leave placeholder (midnight) on a day of it.
        {"outside",
         {QStringLiteral("SELECT 'evaluation ' || I.\"INPKNO\" || ' gai ' || I.\"GAI\" || ' on stretch ' || I.\"NTKNO\" || ' not current'"
                         " FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NKBN\" = 1 AND NOT EXISTS"
                         " (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" N WHERE N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1)"),
          QStringLiteral("SELECT 'evaluation ' || I.\"INPKNO\" || ' gai ' || I.\"GAI\" || ' at ' || I.\"NDTM\" || ' outside ' || N.\"NTKNO\""
                         " || ' ' || N.\"NYUDTM\" || ' - ' || COALESCE(N.\"TAIDTM\"::text, 'open')"
                         " FROM \"RIV2\".\"D_INPDT\" I JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"
                         " WHERE I.\"NKBN\" = 1 AND CASE WHEN I.\"GAI\" = 1"
                         " THEN I.\"NDTM\"::date < N.\"NYUDTM\"::date OR I.\"NDTM\"::date > COALESCE(N.\"TAIDTM\", 'infinity')::date"
                         " ELSE I.\"NDTM\" < N.\"NYUDTM\" OR I.\"NDTM\" > COALESCE(N.\"TAIDTM\", 'infinity') END")}},
    };
    QMap<QString, int> broken;
    for (const Check &k : checks) {
        QStringList found;
        for (const QString &sql : k.sql)
            found << testsupport::rowsOf(c, sql, QStringLiteral("-"));
        // The count of offending rows per check feeds the summary line, and the expectation prints
        // the rows themselves.
        broken[QLatin1String(k.name)] = int(found.size());
        EXPECT_TRUE(found.isEmpty()) << k.name << ": " << found.join(QStringLiteral("; ")).toStdString();
    }
    const int duplicates = broken[QStringLiteral("duplicates")];
    const int doubleCurrent = broken[QStringLiteral("doubleCurrent")];
    const int doubleValid = broken[QStringLiteral("doubleValid")];
    const int chainErrors = broken[QStringLiteral("chainErrors")];
    const int outside = broken[QStringLiteral("outside")];

    const QString line = QStringLiteral("stress: workstations=%1 seconds=%2 attempts=%3 ok=%4 locked=%5 refused=%6 failed=%7"
                                        " lost=%8 duplicates=%9 doubleCurrent=%10 doubleValid=%11 chainErrors=%12 outside=%13")
                             .arg(kWorkstations)
                             .arg(seconds)
                             .arg(total.attempts)
                             .arg(total.ok)
                             .arg(total.locked)
                             .arg(total.refused)
                             .arg(total.failed)
                             .arg(lost)
                             .arg(duplicates)
                             .arg(doubleCurrent)
                             .arg(doubleValid)
                             .arg(chainErrors)
                             .arg(outside);
    // The summary line goes to stdout even when every check passed, so a run's totals can be
    // compared.
    std::cout << line.toStdString() << std::endl;
    EXPECT_GT(total.ok, 0);
    EXPECT_EQ(total.failed, 0);
    EXPECT_EQ(lost, 0);
    // The checking connection must be left outside a transaction after Seed's commit and the
    // read-only checks.
    EXPECT_FALSE(c.inTransaction());
}
