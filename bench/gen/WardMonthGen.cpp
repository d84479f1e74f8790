/*
 * Writes one ward-month of test data inside a single transaction: two wards, department 1 and the
 * rooms, then, bed by bed, a run of patients whose stays fill that bed from up to 19 days before
 * the month until past its end. Each stay is either one stretch in ward 1 or two stretches chained
 * through a transfer to HCU room 201 of ward 2, and the evaluate lambda writes the rows for each
 * in-month day. All random draws come from one Lcg in a fixed order, so a seed always gives the
 * same rows, and the counts are gathered as rows are written.
 */
#include "WardMonthGen.h"

#include "Lcg.h"
#include "Seed.h"

namespace bench {

namespace {

// Date text plus the given clock text, e.g. 2024-10-03 with "23:59" gives "2024-10-03 23:59".
QString at(const QDate &d, const char *time)
{
    return d.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time);
}

}  // namespace

TWardMonthCounts GenerateWardMonth(db::Connection &conn, const QDate &month, int beds, unsigned seed)
{
    using namespace testsupport;
    // F and L are the first and last day of the month, e.g. February 2024 gives 2024-02-01 to
    // 2024-02-29.
    const QDate F(month.year(), month.month(), 1);
    const QDate L = F.addMonths(1).addDays(-1);
    Lcg rnd(seed);
    TWardMonthCounts n;
    db::TransactionGuard guard(conn);

    insertRow(conn, QStringLiteral("M_BYOTO"), {{"BYOCD", 1}, {"BYONM", QStringLiteral("一般病棟")}, {"DSPKBN", 0}});
    insertRow(conn, QStringLiteral("M_BYOTO"), {{"BYOCD", 2}, {"BYONM", QStringLiteral("ＨＣＵ病棟")}, {"DSPKBN", 0}});
    insertRow(conn, QStringLiteral("M_KA"), {{"KACD", 1}, {"KANM", QStringLiteral("内科")}, {"KARNM", QStringLiteral("内")}, {"DSPKBN", 0}});
    // Rounds up to whole rooms of four, matching the room of a bed below: 60 beds give rooms 101
    // to 115, and 61 beds add room 116 for bed 60.
    for (int r = 0; r < (beds + 3) / 4; ++r)
        insertRow(conn, QStringLiteral("M_ROOM"),
                  {{"BYOCD", 1}, {"ROOMNO", 101 + r}, {"ROOMNM", QStringLiteral("%1号室").arg(101 + r)}, {"DSPKBN", 0}});
    insertRow(conn, QStringLiteral("M_ROOM"), {{"BYOCD", 2}, {"ROOMNO", 201}, {"ROOMNM", QStringLiteral("HCU室")}, {"DSPKBN", 0}});

    // Stay, patient and evaluation numbers each count from 1 and are shared by all beds.
    int nextNTKNO = 1, nextID = 1, nextINPKNO = 1;
    // Days outside the month return before any draw, so they are neither counted as patient-days
    // nor change the random sequence.
    auto evaluate = [&](int NTKNO, int BKSYU, const QDate &d, const char *time, bool first, bool last) {
        if (d < F || d > L)
            return;
        ++n.patientDays;
        // The first and last day of a stretch never become a leave; a leave day gets only its
        // placeholder row.
        if (!first && !last && rnd.chance(3)) {  // second day of an overnight leave
            Evaluation e(nextINPKNO++, NTKNO, BKSYU, 1, at(d, "00:00"));
            e.placeholder();
            insertEvaluation(conn, e);
            ++n.evaluations;
            return;
        }
        // When handToo is true, the EF row is written with 0 where the others pass 1, and the
        // regular evaluation below follows it; otherwise the EF row is the day's only row.
        if (rnd.chance(10)) {  // EF rows: the valid one, or replaced by hand
            const bool handToo = rnd.chance(50);
            Evaluation ef(nextINPKNO++, NTKNO, BKSYU, handToo ? 0 : 1, at(d, "23:58"));
            ef.EFKFLG = 1;
            ef.item("A01", 1);
            insertEvaluation(conn, ef);
            ++n.evaluations;
            if (!handToo)
                return;
        }
        Evaluation e(nextINPKNO++, NTKNO, BKSYU, 1, at(d, time));
        e.SHOCD = 1;
        e.item("A01", rnd.below(2)).item("B01", rnd.below(3)).item("B03", rnd.below(2));
        insertEvaluation(conn, e);
        ++n.evaluations;
    };

    for (int bed = 0; bed < beds; ++bed) {
        const int room = 101 + bed / 4;
        QDate t = F.addDays(-rnd.below(20));
        while (t <= L) {
            const int ID = nextID++;
            ++n.patients;
            insertRow(conn, QStringLiteral("M_KANJA"),
                      {{"ID", ID}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", QStringLiteral("かんじゃ%1").arg(ID, 4, 10, QLatin1Char('0'))},
                       {"NAME", QStringLiteral("患者%1").arg(ID)}, {"SEX", ID % 2}, {"BIRTH", QStringLiteral("1940-04-01")},
                       {"DELKBN", 0}});
            // Stays last 3 to 20 days.
            const int length = 3 + rnd.below(18);
            const QDate out = t.addDays(length);
            // Stays ending more than five days after the month stay open, and their evaluations
            // stop at the month's last day.
            const bool discharged = out <= L.addDays(5);  // later discharges are still open
            const bool transfer = length > 4 && rnd.chance(25);
            const int chain = nextNTKNO;
            if (transfer) {
                // For a length of 10, the move falls on day 1 to 8 after admission, so each
                // stretch keeps at least one day.
                const QDate moved = t.addDays(1 + rnd.below(length - 2));
                Stay s1(nextNTKNO++, ID, at(t, "10:00"));
                // The first stretch ends at the very time the second begins, and chain links the
                // second to the first stretch's number.
                s1.at(1, room).ends(at(moved, "14:00"), 2);
                s1.KHKBN = rnd.chance(20) ? 1 : 0;
                insertStay(conn, s1);
                Stay s2(nextNTKNO++, ID, at(moved, "14:00"));
                s2.chain(chain).at(2, 201).kind(1);
                if (discharged)
                    s2.ends(at(out, "11:00"), 1);
                insertStay(conn, s2);
                n.stretches += 2;
                for (QDate d = t; d < moved; d = d.addDays(1))
                    evaluate(s1.NTKNO, 0, d, "23:59", d == t, false);
                // The transfer day counts as neither first nor last, so it can become a leave; on
                // the discharge day the evaluation is stamped 10:00, before the 11:00 end.
                for (QDate d = moved; d <= (discharged ? out : L); d = d.addDays(1))
                    evaluate(s2.NTKNO, 1, d, d == out && discharged ? "10:00" : "23:59", false, d == out);
            } else {
                Stay s(nextNTKNO++, ID, at(t, "10:00"));
                s.at(1, room);
                s.KHKBN = rnd.chance(20) ? 1 : 0;
                if (discharged)
                    s.ends(at(out, "11:00"), 1);
                insertStay(conn, s);
                n.stretches += 1;
                for (QDate d = t; d <= (discharged ? out : L); d = d.addDays(1))
                    evaluate(s.NTKNO, 0, d, d == out && discharged ? "10:00" : "23:59", d == t, d == out);
            }
            // The next patient takes the bed on the discharge day or one day later; the bed is
            // done once that start passes the month's end.
            t = out.addDays(rnd.below(2));
        }
    }
    // Nothing is committed until every row of every bed has been written.
    guard.commit();
    return n;
}

}  // namespace bench
