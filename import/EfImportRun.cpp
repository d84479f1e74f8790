/*
 * Runs one EF import under a database advisory lock: RunEFImport takes the lock, and runLocked
 * reads and checks the files, asks the user when F details lack their E act, sets the running flag
 * and then does all writing in one transaction that ends with the replaceable sweep. Whatever
 * happens inside, RunEFImport afterwards resets the running flag and releases the lock. The sweep
 * lives in a static slot that SetEFSweep replaces and DefaultEFSweep can refill with the
 * evaluation sweep.
 */
#include "EfImportRun.h"

#include "EfSweep.h"
#include "ui/Ui.h"

#include <QFileInfo>

namespace {

const QString kCaption = QStringLiteral("EFファイル取込");
const QString kRIV2 = QStringLiteral("RIV2");

// The evaluation sweep with this run's state and feedback.
bool runEvaluationSweep(db::Connection &c, TEfState &s, TEfProgress &p)
{
    // Copies the run's settings into the sweep's own state and passes the error log in and back
    // out, so lines the sweep adds end up in s.ErrLog. It answers true whenever RunEFSweep
    // returns.
    ef::TEfRunState rs;
    rs.FHY2 = s.FHY2;
    rs.FKptn = s.FKptn;
    rs.MaxIdx = s.MaxIdx;
    rs.FSKACD = s.FSKACD;
    rs.AutoAdd = s.autoAdd;
    rs.FYDTESTR = s.FYDTESTR;
    rs.STRDTE = s.STRDTE;
    rs.ENDDTE = s.ENDDTE;
    rs.ErrLog = s.ErrLog;
    ef::TEfProgress ep;
    ep.status = [&p](const QString &t) { p.status(t); };
    // A positive maximum starts the bar; zero or less hides it.
    ep.progress = [&p](int max) {
        if (max > 0)
            p.progressStart(max);
        else
            p.progressHide();
    };
    ep.step = [&p] { p.progressStep(1); };
    ef::RunEFSweep(c, rs, ep);
    s.ErrLog = rs.ErrLog;
    return true;
}

TEfSweep &sweepSlot()
{
    // Starts as the evaluation sweep; an empty function put here by SetEFSweep makes runLocked
    // skip the sweep.
    static TEfSweep s = DefaultEFSweep();
    return s;
}

bool tryRunLock(db::Connection &c)
{
    db::Query q(c);
    // Non-blocking: answers false at once when another session holds the key instead of waiting.
    // The key travels as text and is cast to bigint in SQL.
    q.add(QStringLiteral("SELECT pg_try_advisory_lock(CAST(:KEY AS bigint)) AS \"GOT\""));
    q.setStr(QStringLiteral("KEY"), QString::number(kEFRunLockKey));
    return q.open().value(QStringLiteral("GOT")).toBool();
}

void releaseRunLock(db::Connection &c)
{
    db::Query q(c);
    // A lock the session does not hold makes the unlock answer false, which is ignored here.
    q.add(QStringLiteral("SELECT pg_advisory_unlock(CAST(:KEY AS bigint))"));
    q.setStr(QStringLiteral("KEY"), QString::number(kEFRunLockKey));
    q.open();
}

// M_IDTOSNO whole, or false when it is missing or empty.
bool loadIdMap(db::Connection &c, TEfIdMap &map)
{
    db::Query q(c);
    // to_regclass gives NULL instead of an error for a missing table, so a missing table is a
    // plain false rather than an exception.
    q.add(QStringLiteral("SELECT to_regclass('\"RIV2\".\"M_IDTOSNO\"') IS NOT NULL AS \"HAS\""));
    if (!q.open().value(QStringLiteral("HAS")).toBool())
        return false;
    q.clear();
    q.add(QStringLiteral("SELECT \"ID\", \"SNO\" FROM \"RIV2\".\"M_IDTOSNO\""));
    for (q.open(); !q.eof(); q.next())
        map.idToSno.insert(q.value(QStringLiteral("ID")).toLongLong(), q.value(QStringLiteral("SNO")).toLongLong());
    // An empty table counts as missing, since in mode 2 every id would then map to 0.
    return !map.idToSno.isEmpty();
}

// Asked when F details name acts the E file does not hold: an F file of
// another period takes the days of the E acts whose keys it happens to share
// and stages the rest on no day at all.
QString pairingQuestion(const TEfState &st, const TEfFiles &files)
{
    // Days arrive as yyyyMMdd and are shown as yyyy/MM/dd, so 20240401 and 20240430 become
    // '2024/04/01～2024/04/30'.
    const auto span = [](const QString &first, const QString &last) {
        const QString f = QStringLiteral("yyyyMMdd"), t = QStringLiteral("yyyy/MM/dd");
        return QDate::fromString(first, f).toString(t) + QStringLiteral("～") + QDate::fromString(last, f).toString(t);
    };
    const QString e = files.EFirst.isEmpty() ? QStringLiteral("実施日なし") : QStringLiteral("実施日 ") + span(files.EFirst, files.ELast);
    const QString f = (files.FFirst.isEmpty() ? QStringLiteral("Eファイルの行為に当たる明細なし")
                                              : QStringLiteral("Eファイルの行為に当たる明細の実施日 ") + span(files.FFirst, files.FLast))
                      + QStringLiteral("、Eファイルにない行為の明細 %1件").arg(files.FUnpaired);
    return QStringLiteral("FファイルにEファイルの期間にない明細があります。期間の異なるファイルの可能性があります。\r\n"
                          "Eファイル：%1（%2）\r\n"
                          "Fファイル：%3（%4）\r\n"
                          "取込を続けてよろしいですか？")
        .arg(QFileInfo(st.pathE).fileName(), e, QFileInfo(st.pathF).fileName(), f);
}

// Everything between the run lock and its release.
TEfRunResult runLocked(db::Connection &c, TEfState &st, TEfProgress &p, QWidget *parent)
{
    TEfFirstLine first;
    try {
        // Only the first line is read here, to choose the version; the whole files are read after
        // the refusals below.
        first = ReadEFFirstLine(st.pathE);
    } catch (const std::exception &e) {
        Ui::warn(EfFailureText(e), kCaption, parent);
        return TEfRunResult::Refused;
    }
    // A failed version lookup is only warned about and does not stop the run by itself; the checks
    // that follow look at what it left in st.
    if (!DetermineEFMasterVersion(c, st, first, QDate::currentDate()))
        Ui::warn(QStringLiteral("評価項目有効範囲取得に失敗しました。"), kCaption, parent);

    if (st.FKptn < 4 && st.FHY2 == 0) {
        Ui::warn(QStringLiteral("評価Ⅰ選択かつH30改定以前は実行できません。"), kRIV2, parent);
        return TEfRunResult::Refused;
    }
    // Without a version no code converts, and before 2016 there are no day
    // counts: either would rebuild the period from nothing.
    if (!st.FYDTESTR.isValid()) {
        Ui::warn(QStringLiteral("EF変換マスタに実施日（%1）の版がありません。").arg(st.versionDay.toString(QStringLiteral("yyyy/MM/dd"))),
                 kCaption, parent);
        return TEfRunResult::Refused;
    }
    if (st.FKptn < 2) {
        Ui::warn(QStringLiteral("2016年改定前のEFファイルは取り込めません。"), kCaption, parent);
        return TEfRunResult::Refused;
    }
    TEfIdMap map;
    map.intCust = st.intCust;
    map.addValue = st.addValue;
    if (st.intCust == 2 && !loadIdMap(c, map)) {
        Ui::warn(QStringLiteral("患者番号変換マスタ（M_IDTOSNO）が登録されていません。"), kCaption, parent);
        return TEfRunResult::Refused;
    }
    TEfFiles files;
    try {
        files = ReadEFFiles(st.pathE, st.pathF, map, &p);
    } catch (const std::exception &e) {
        // Hides the bar ReadEFFiles may have left showing when it raised.
        p.progressHide();
        Ui::warn(EfFailureText(e), kCaption, parent);
        return TEfRunResult::Refused;
    }
    // No stops the run before anything is written.
    if (files.FUnpaired > 0 && !Ui::confirm(pairingQuestion(st, files), kCaption, parent))
        return TEfRunResult::Refused;

    // Set before the transaction opens; on failure the connection is rolled back quietly and the
    // run stops as Failed.
    try {
        SetEFRunningFlag(c, 1);
    } catch (const std::exception &) {
        c.rollbackQuietly();
        Ui::warn(QStringLiteral("実行前処理に失敗しました。"), kRIV2, parent);
        return TEfRunResult::Failed;
    }
    st.ErrLog.clear();

    // The used drugs of the version day's month and of every later month the
    // staged days reach are registered afresh.
    QDate lastDay = st.versionDay;
    // With version day 2024/04/01 and E days up to 20240615, ClearUsedDrugMonths gets 2024/04/01
    // and 2024/06/15.
    for (const TEfERow &r : files.E)
        lastDay = qMax(lastDay, QDate::fromString(r.JDTE, QStringLiteral("yyyyMMdd")));
    try {
        // Everything up to commit is one transaction; a return or exception before commit leaves
        // it uncommitted.
        db::TransactionGuard tx(c);
        ClearUsedDrugMonths(c, st.versionDay, lastDay);
        LoadEFFiles(c, st, files, p);
        // Before anything of the period is rewritten.
        p.status(QStringLiteral("必要テーブル一括ロック"));
        ef::LockEFTables(c);
        RebuildOperationRecords(c, st, p);
        if (st.FHY2 == 1)
            RefreshEmergencyAdmissionFlags(c, st, p);
        // An empty sweep is skipped; a sweep answering false ends as Failed without commit, having
        // shown its own warning.
        if (const TEfSweep &sweep = sweepSlot(); sweep && !sweep(c, st, p)) {
            p.progressHide();
            return TEfRunResult::Failed;
        }
        tx.commit();
    } catch (const EEfRefusal &r) {
        p.progressHide();
        Ui::warn(r.text, r.caption, parent);
        return TEfRunResult::Failed;
    } catch (const ef::TEfError &r) {
        p.progressHide();
        Ui::warn(r.text(), r.caption(), parent);
        return TEfRunResult::Failed;
    } catch (const std::exception &e) {
        p.progressHide();
        Ui::warn(EfFailureText(e), kCaption, parent);
        return TEfRunResult::Failed;
    }
    p.progressHide();
    p.status(QString());
    Ui::info(QStringLiteral("正常に終了しました。"), kCaption, parent);
    return TEfRunResult::Done;
}

}  // namespace

TEfSweep DefaultEFSweep()
{
    return runEvaluationSweep;
}

void SetEFSweep(TEfSweep sweep)
{
    sweepSlot() = std::move(sweep);
}

bool HasEFSweep()
{
    return bool(sweepSlot());
}

TEfRunResult RunEFImport(db::Connection &c, TEfState &st, TEfProgress &p, QWidget *parent)
{
    // The run commits the running flag on its own, so it refuses to start inside a transaction
    // already open on this connection.
    if (c.inTransaction()) {
        Ui::warn(QStringLiteral("他の処理の更新中は実行できません。"), kCaption, parent);
        return TEfRunResult::Refused;
    }
    try {
        if (!tryRunLock(c)) {
            Ui::warn(QStringLiteral("他の端末でEFファイル取込を実行中です。現在実行できません。"), kCaption, parent);
            return TEfRunResult::Refused;
        }
    } catch (const std::exception &e) {
        Ui::warn(EfFailureText(e), kCaption, parent);
        return TEfRunResult::Failed;
    }

    // Failed stays the result when runLocked raises past its own handlers.
    TEfRunResult result = TEfRunResult::Failed;
    try {
        result = runLocked(c, st, p, parent);
    } catch (const std::exception &e) {
        c.rollbackQuietly();
        Ui::error(EfFailureText(e), kCaption, parent);
    }
    // Always, also after a refusal or a failure.
    try {
        SetEFRunningFlag(c, 0);
    } catch (const std::exception &) {
        c.rollbackQuietly();
        Ui::warn(QStringLiteral("実行後処理に失敗しました。"), kRIV2, parent);
    }
    try {
        releaseRunLock(c);
    } catch (const std::exception &) {
        // The lock goes with the connection at the latest.
    }
    return result;
}
