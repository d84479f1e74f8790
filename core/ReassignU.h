#pragma once
// Re-fitting the evaluations and unit inputs of a stay to its stretches after
// the stay changed. Runs inside the caller's transaction.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// One current stretch of the chain, in order of NYUDTM.
struct TNTDATA {
    int NTKNO = 0;
    QDateTime NYUDTM;
    QDateTime TAIDTM;  // 2999-12-31 23:59:59 while the stretch is open
    int JOGAI = 0;
    int BKSYU = 0;
};

// One current evaluation of the chain, in order of NDTM.
struct TINPDT {
    int INPKNO = 0;
    int NTKNO = 0;
    int NKBN = 1;  // 1 kept, 2 to be re-versioned, 3 to be deleted
    int BKSYU = 0;
    int ACTKBN = 0;
    QDateTime NDTM;  // working value
    int SHOCD = 0;
    int GAI = 0;
    int A[15] = {};
    int B[13] = {};
    int C[9] = {};
    int U[13] = {};
    QDateTime INSDTM;
    QString INSUSERID;
    int NTIDX = -1;
    int UACTKBN = 0;
    int EFKFLG = 0;
    bool TIMECNG = false;
};

namespace db {
class Dataset;
}

// Row `row` of a read of current evaluations: the fields every stay
// repair needs (U items and EFKFLG only where the read has them).
TINPDT EvaluationRowOf(const db::Dataset &d, int row);

// Brings the chain `NNTKNO` back into order. Returns "ERROR" when a write
// failed or an evaluation lies in no stretch (the caller then rolls back);
// otherwise one line per changed or deleted evaluation, each ended by CR LF.
// A failing read raises db::DbError. Uses gadoqCommon; begins, commits and
// rolls back nothing.
// SQL lines joining, as `alias`, the one current A06 sub-item row (position 2)
// of the evaluation `evalAlias`: rows of an older version can stay current
// next to newer ones, so the evaluation's own version wins, else the latest.
QStringList CurrentA06SubItemJoin(const QString &evalAlias, const QString &alias);

QString ReassignEvaluations(int NNTKNO);
// Same, for callers that keep the result in their own text.
void ReassignEvaluations(int NNTKNO, QString &Result);
