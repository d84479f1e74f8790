#include "OutingU.h"

#include "CommonU.h"
#include "NumberingU.h"
#include "ui/Ui.h"

#include <functional>

namespace {

struct QueryCloser {
    db::Query *q;
    ~QueryCloser() { q->close(); }
};

QString dayText(const QDateTime &d)
{
    return d.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Current stretches of the stay of a stretch, as a sub-select on :NTKNOS.
const QString kStayStretches = QStringLiteral(
    "SELECT S.\"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" S"
    " WHERE S.\"NKBN\" = 1 AND S.\"NNTKNO\" = (SELECT G.\"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" G"
    " WHERE G.\"NTKNO\" = :NTKNOS AND G.\"NKBN\" = 1)");

// Narrows a query to the rows of the whole stay of stretch NTKNO.
void whereInStay(db::Query *q, int NTKNO)
{
    q->add(QStringLiteral("   AND \"NTKNO\" IN (") + kStayStretches + QStringLiteral(")"));
    q->setInt(QStringLiteral("NTKNOS"), NTKNO);
}

// Narrows a query to the evaluations of one day ("yyyy-MM-dd").
void whereOnDay(db::Query *q, const QString &dte)
{
    q->add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') BETWEEN :STRDTM AND :ENDDTM"));
    q->setStr(QStringLiteral("STRDTM"), dte + QStringLiteral(" 00:00:00"), 19);
    q->setStr(QStringLiteral("ENDDTM"), dte + QStringLiteral(" 23:59:59"), 19);
}

void failureBox()
{
    Ui::warn(QStringLiteral("登録に失敗しました。処理を終了します。"));
}

// Ends a failed run: rolls back only a transaction this routine began; inside
// the caller's transaction the caller rolls back.
bool fail(bool own)
{
    if (own)
        dmMAIN->ADOCPOST.rollbackQuietly();
    failureBox();
    return false;
}

// Reads NNTKNO and BKSYU of the stretch's current row; false when none.
bool readStretch(db::Query *q, int NTKNO, int &NNTKNO, int &BKSYU)
{
    QueryCloser closer{q};
    q->clear();
    q->add(QStringLiteral("SELECT \"BKSYU\", \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q->add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->open();
    if (q->isEmpty())
        return false;
    NNTKNO = q->asInt(QStringLiteral("NNTKNO"));
    BKSYU = q->asInt(QStringLiteral("BKSYU"));
    return true;
}

// Locks the current rows of the stay of stretch NTKNO, so that a discharge,
// transfer or cancellation cannot move or remove them while a leave is set.
// A row held elsewhere raises db::DbError (lock failure).
void lockStay(db::Query *q, int NTKNO)
{
    QueryCloser closer{q};
    q->clear();
    q->add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"NNTKNO\" ="));
    q->add(QStringLiteral("  (SELECT G.\"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" G WHERE G.\"NTKNO\" = :NTKNO AND G.\"NKBN\" = 1)"));
    q->add(QStringLiteral(" FOR UPDATE NOWAIT"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->open();
}

// The frame of both writers: their own transaction when none is open, the
// stay locked first when `lock` is set, the stretch read, then `body` with the
// stay's NNTKNO and the stretch's BKSYU. `body` answers a refusal to show (and
// nothing written) or an empty text. A database error or a vanished stretch
// shows the failure message; a row held elsewhere, the lock message.
bool writeOuting(int NTKNO, bool lock,
                 const std::function<QString(db::Query *q, int NNTKNO, int BKSYU)> &body)
{
    db::Connection &c = dmMAIN->ADOCPOST;
    db::Query *q = gadoqCommon;
    bool own = false;
    try {
        if (!c.inTransaction()) {
            c.beginTrans();
            own = true;
        }
        if (lock)
            lockStay(q, NTKNO);
        int NNTKNO = 0, BKSYU = 0;
        if (!readStretch(q, NTKNO, NNTKNO, BKSYU))
            return fail(own);
        const QString refusal = body(q, NNTKNO, BKSYU);
        if (!refusal.isEmpty()) {
            if (own)
                c.rollbackQuietly();
            Ui::warn(refusal);
            return false;
        }
        if (own)
            c.commitTrans();
        return true;
    } catch (const db::DbError &e) {
        q->close();
        if (!e.isLockFailure())
            return fail(own);
        if (own)
            c.rollbackQuietly();
        Ui::warn(db::deadlockText());
        return false;
    }
}

// True when the stretch's current row covers the day ("yyyy-MM-dd").
bool stretchCoversDay(db::Query *q, int NTKNO, const QString &dte)
{
    QueryCloser closer{q};
    q->clear();
    q->add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q->add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYY-MM-DD') <= :DTE1"));
    q->add(QStringLiteral("   AND (\"TAIDTM\" IS NULL OR TO_CHAR(\"TAIDTM\",'YYYY-MM-DD') >= :DTE2)"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->setStr(QStringLiteral("DTE1"), dte, 10);
    q->setStr(QStringLiteral("DTE2"), dte, 10);
    q->open();
    return q->asInt(QStringLiteral("CNT")) > 0;
}

const QString kOutsideStay = QStringLiteral(
    "この日は入院期間外のため外泊を登録できません。入院情報が変更されています。画面を開き直してください。");

// The stretches that get the day's placeholder, as (NTKNO, BKSYU): the stay's
// current stretches that start or end on the day, else the given stretch when
// it covers the day; empty when the stay no longer covers the day there.
QVector<QPair<int, int>> outingTargets(db::Query *q, int NTKNO, int NNTKNO, int BKSYU, const QString &dte)
{
    q->clear();
    q->add(QStringLiteral("SELECT \"NTKNO\", \"BKSYU\" FROM \"RIV2\".\"D_NTDATA\""));
    q->add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    q->add(QStringLiteral("   AND (TO_CHAR(\"NYUDTM\",'YYYY-MM-DD') = :DTE1 OR TO_CHAR(\"TAIDTM\",'YYYY-MM-DD') = :DTE2)"));
    q->add(QStringLiteral(" ORDER BY \"NYUDTM\""));
    q->setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q->setStr(QStringLiteral("DTE1"), dte, 10);
    q->setStr(QStringLiteral("DTE2"), dte, 10);
    db::Dataset stretches = q->open();
    q->close();
    QVector<QPair<int, int>> targets;
    for (int i = 0; i < stretches.recordCount(); ++i)
        targets << qMakePair(stretches.value(i, QStringLiteral("NTKNO")).toInt(),
                             stretches.value(i, QStringLiteral("BKSYU")).toInt());
    if (targets.isEmpty() && stretchCoversDay(q, NTKNO, dte))
        targets << qMakePair(NTKNO, BKSYU);
    return targets;
}

}  // namespace

bool ConfirmForcedOuting(int Cancel, int NTKNO, const QDateTime &Day)
{
    if (Cancel == 1)
        return true;
    db::Query *q = gadoqCommon;
    QueryCloser closer{q};
    const QString day = Day.date().toString(QStringLiteral("yyyyMMdd"));

    q->clear();
    q->add(QStringLiteral("SELECT N2.\"NYUDTM\" FROM \"RIV2\".\"D_NTDATA\" N1"));
    q->add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N2 ON N2.\"NTKNO\" = N1.\"NNTKNO\" AND N2.\"NKBN\" = 1"));
    q->add(QStringLiteral(" WHERE N1.\"NTKNO\" = :NTKNO AND N1.\"NKBN\" = 1"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->open();
    if (!q->isEmpty() && q->asDateTime(QStringLiteral("NYUDTM")).date().toString(QStringLiteral("yyyyMMdd")) == day) {
        q->close();
        if (!Ui::confirm(QStringLiteral("入院当日です。強制的に外泊としてよろしいですか？")))
            return false;
    }

    q->clear();
    q->add(QStringLiteral("SELECT \"TAIDTM\" FROM \"RIV2\".\"D_NTDATA\""));
    q->add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 AND \"TAIKBN\" = 1"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->open();
    if (!q->isEmpty() && !q->isNull(QStringLiteral("TAIDTM"))
        && q->asDateTime(QStringLiteral("TAIDTM")).date().toString(QStringLiteral("yyyyMMdd")) == day) {
        q->close();
        if (!Ui::confirm(QStringLiteral("退院日です。強制的に外泊としてよろしいですか？")))
            return false;
    }

    q->clear();
    q->add(QStringLiteral("SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->open();
    if (q->isEmpty()) {
        q->close();
        Ui::warn(QStringLiteral("入院情報が削除されています。"));
        return false;
    }

    const QString dte = dayText(Day);
    q->clear();
    q->add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_INPDT\""));
    q->add(QStringLiteral(" WHERE \"NKBN\" = 1 AND COALESCE(\"GAI\", 0) <> 1"));
    whereInStay(q, NTKNO);
    whereOnDay(q, dte);
    q->open();
    if (q->asInt(QStringLiteral("CNT")) > 0) {
        q->close();
        if (!Ui::confirm(QStringLiteral("この患者は既に評価入力されています。評価が削除されますがよろしいですか？")))
            return false;
    }

    q->clear();
    q->add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_INPTANI\""));
    q->add(QStringLiteral(" WHERE \"NKBN\" = 1"));
    whereInStay(q, NTKNO);
    q->add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD') = :DTE"));
    q->setStr(QStringLiteral("DTE"), dte, 10);
    q->open();
    if (q->asInt(QStringLiteral("CNT")) > 0) {
        q->close();
        if (!Ui::confirm(QStringLiteral("この日付で既に単位入力されています。入力単位が削除されますがよろしいですか？"),
                         QStringLiteral("単位入力選択画面")))
            return false;
    }
    return true;
}

bool SetForcedOuting(int NTKNO, const QDateTime &Day)
{
    return writeOuting(NTKNO, true, [&](db::Query *q, int NNTKNO, int BKSYU) -> QString {
        const QString dte = dayText(Day);
        // Stretches that start or end on the day, else the given one; with the
        // stay locked, a placeholder never lands outside its stretch.
        const QVector<QPair<int, int>> targets = outingTargets(q, NTKNO, NNTKNO, BKSYU, dte);
        if (targets.isEmpty())
            return kOutsideStay;

        q->clear();
        q->add(QStringLiteral("UPDATE \"RIV2\".\"D_INPTANI\" SET \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q->add(QStringLiteral(" WHERE \"NKBN\" = 1"));
        whereInStay(q, NTKNO);
        q->add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD') = :DTE"));
        q->setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
        q->setStr(QStringLiteral("DTE"), dte, 10);
        q->execSql();

        q->clear();
        q->add(QStringLiteral("SELECT \"INPKNO\", \"RNO\" FROM \"RIV2\".\"D_INPDT\""));
        q->add(QStringLiteral(" WHERE \"NKBN\" = 1"));
        whereInStay(q, NTKNO);
        whereOnDay(q, dte);
        const db::Dataset versions = q->open();
        q->close();

        for (int i = 0; i < versions.recordCount(); ++i) {
            const int inpkno = versions.value(i, QStringLiteral("INPKNO")).toInt();
            const int rno = versions.value(i, QStringLiteral("RNO")).toInt();
            const QString sets[3] = {
                QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NKBN\" = 3, \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"),
                QStringLiteral("UPDATE \"RIV2\".\"D_INPDTK\" SET \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"),
                QStringLiteral("UPDATE \"RIV2\".\"D_INPDTU\" SET \"NKBN\" = 3"),
            };
            for (const QString &set : sets) {
                q->clear();
                q->add(set);
                q->add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO"));
                q->setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
                q->setInt(QStringLiteral("INPKNO"), inpkno);
                q->setInt(QStringLiteral("RNO"), rno);
                q->execSql();
            }
        }

        for (const auto &t : targets)
            InsertPlaceholderEvaluation(*q, t.first, t.second, 0, dte + QStringLiteral(" 00:00:00"), false);
        return QString();
    });
}

bool CancelOuting(int NTKNO, const QDateTime &Day)
{
    return writeOuting(NTKNO, false, [&](db::Query *q, int NNTKNO, int) -> QString {
        q->clear();
        q->add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q->add(QStringLiteral(" WHERE \"GAI\" = 1 AND \"NKBN\" = 1"));
        q->add(QStringLiteral("   AND \"NTKNO\" IN (SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1)"));
        whereOnDay(q, dayText(Day));
        q->setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
        q->setInt(QStringLiteral("NNTKNO"), NNTKNO);
        q->execSql();
        return QString();
    });
}
