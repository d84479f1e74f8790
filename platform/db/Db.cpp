/*
 * Implements the database layer: DbError carrying a SQLSTATE, Connection managing one named QPSQL
 * session with lost-session recovery, TransactionGuard, the in-memory Dataset and the Query that
 * fills it. Every statement goes through the Connection. It first revives a lost session through
 * reviveIfLost, then counts itself, and routes any error through failure(), which sets m_lost and
 * swaps in the plain lost or deadlock text. m_lost and m_inTransaction together decide whether the
 * next statement may reopen the session or must fail until the owner rolls back. Query builds a
 * QSqlQuery on the connection's database, binds the parameters its SQL names and copies all rows
 * into a Dataset.
 */
#include "db/Db.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <libpq-fe.h>
#include <time.h>

namespace db {

namespace {

// databaseText is the server's own message; the driver's text is used only when the server sent
// none. The native error code becomes the SQLSTATE that DbError classifies.
DbError makeError(const QSqlError &e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    return DbError(e.nativeErrorCode(), text);
}

// The driver exposes its libpq handle as a QVariant whose type name depends on how it was
// registered, so both spellings are accepted. Anything else yields nullptr, and callers fall back
// to driver-only paths.
PGconn *pgHandle(const QSqlDatabase &d)
{
    if (!d.isValid() || !d.driver())
        return nullptr;
    QVariant v = d.driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn *const *>(v.data());
    return nullptr;
}

// Timestamps are shifted to local time, so values read back count in the zone set by useLocalZone.
// Null datetimes and all other types pass unchanged.
QVariant normalise(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime && !v.isNull())
        return v.toDateTime().toLocalTime();
    return v;
}

// Three-way comparison in which NULL sorts before any value and two NULLs are equal. Pairs that
// QVariant cannot order fall back to comparing their string forms, so every pair gets an answer.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    return QString::compare(a.toString(), b.toString());
}

}  // namespace

// what() carries "state: text" for generic handlers, while sqlState() and text() keep the two
// parts separate.
DbError::DbError(const QString &sqlState, const QString &text)
    : std::runtime_error((sqlState + QLatin1String(": ") + text).toStdString()),
      m_sqlState(sqlState), m_text(text)
{
}

// Class 08 covers every connection exception. 57P01 to 57P03 are admin shutdown, crash shutdown
// and cannot-connect-now.
bool DbError::isConnectionLost() const
{
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState == QLatin1String("57P01") ||
           m_sqlState == QLatin1String("57P02") || m_sqlState == QLatin1String("57P03");
}

QString connectionLostText()
{
    return QStringLiteral("データベースサーバーとの接続が切れたため、処理できませんでした。この処理の内容は保存されていません。\r\n"
                          "サーバーが使えるようになってから、もう一度実行してください（接続は自動的につなぎ直します）。");
}

QString deadlockText()
{
    return QStringLiteral("他で使用中のためロックされています。この処理の内容は保存されていません。もう一度実行してください。");
}

QString commitUnknownText()
{
    return QStringLiteral("データベースサーバーとの接続が確定処理の途中で切れたため、保存できたかどうか確認できません。\r\n"
                          "サーバーが使えるようになってから、画面を開き直して内容を確認してください。");
}

// The test is text equality, so the result is non-empty only when failure(), reviveIfLost() or
// commitTrans() replaced the message.
QString lostSessionText(const std::exception &e)
{
    const auto *d = dynamic_cast<const DbError *>(&e);
    if (!d || !d->isConnectionLost())
        return QString();
    const QString t = d->text();
    return t == connectionLostText() || t == commitUnknownText() ? t : QString();
}

// ---------------------------------------------------------------- Connection

Connection::Connection(const QString &name) : m_name(name)
{
    // The name is registered once per process; a second Connection with the same name reuses the
    // existing registration.
    if (!QSqlDatabase::contains(m_name))
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
}

Connection::~Connection()
{
    // close() runs first, so kept statements and the session are released before the name leaves
    // Qt's registry.
    close();
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        Q_UNUSED(d);
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString Connection::conninfoQuote(const QString &value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; in the other order, the backslash added
    // for a quote would be doubled too. For example, it's becomes 'it\'s'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

void Connection::open(const QString &service, const QString &user, const QString &password)
{
    close();
    // The credentials are stored before anything can throw, so reviveIfLost reopens with them even
    // when this attempt fails.
    m_service = service;
    m_user = user;
    m_password = password;
    QSqlDatabase d = database();
    // The driver turns ';' into a blank in its option string; a service name
    // holding one cannot be a valid name, so it is refused rather than altered.
    if (service.contains(QLatin1Char(';')))
        throw DbError(QStringLiteral("08001"), QStringLiteral("invalid service name"));
    d.setConnectOptions(QLatin1String("service=") + conninfoQuote(service));
    d.setUserName(user);
    d.setPassword(password);
    // Host and database are cleared so that only the service entry decides where to connect.
    d.setHostName(QString());
    d.setDatabaseName(QString());
    if (!d.open()) {
        const DbError e = makeError(d.lastError());
        // A server that cannot be reached is a lost session: the next use
        // tries again. A refused login or an unknown service is not.
        if (e.sqlState().isEmpty() || e.isConnectionLost())
            throw DbError(QStringLiteral("08001"), e.text());
        throw e;
    }
    // The flags are reset only after a successful open; the zone lookup below can still close the
    // session and throw.
    m_inTransaction = false;
    m_lost = false;
    // Every program counts days in the installation's zone, whatever the
    // workstation is set to: the session for dates compared on the server,
    // the process for the days and "today" worked out here.
    try {
        QSqlQuery q(d);
        // Reads the database-wide TimeZone default from pg_db_role_setting (setrole 0 means for
        // all roles); split_part keeps the part after '='.
        if (!q.exec(QStringLiteral(
                "SELECT split_part(c, '=', 2) FROM pg_catalog.pg_db_role_setting s, unnest(s.setconfig) c"
                " WHERE s.setrole = 0 AND lower(split_part(c, '=', 1)) = 'timezone'"
                "   AND s.setdatabase = (SELECT oid FROM pg_catalog.pg_database WHERE datname = current_database())")))
            throw makeError(q.lastError());
        m_zone = q.next() ? q.value(0).toString() : QString();
        if (m_zone.isEmpty())
            m_zone = QString::fromLatin1(kDefaultZone);
        // finish() releases the lookup's result before applyZone sends the next statement on the
        // same session.
        q.finish();
        applyZone(m_zone);
    } catch (const DbError &) {
        // A failed zone lookup or setting closes the session again, so a half-configured
        // connection is not left open.
        d.close();
        throw;
    }
}

void Connection::applyZone(const QString &zone)
{
    QSqlQuery q(database());
    // The zone is bound as a parameter, so the name needs no quoting. false makes the setting last
    // for the session, not just the current transaction.
    q.prepare(QStringLiteral("SELECT set_config('TimeZone', :TZ, false)"));
    q.bindValue(QStringLiteral(":TZ"), zone);
    if (!q.exec())
        throw makeError(q.lastError());
    m_zone = zone;
    // The process's TZ follows the session, so local dates worked out here match the server's.
    useLocalZone(zone);
}

void useLocalZone(const QString &zone)
{
    const QByteArray id = zone.toUtf8();
    // Skipped when TZ already holds the zone, so repeated opens do not call tzset again. tzset
    // makes the C library reread TZ for later local-time conversions.
    if (qgetenv("TZ") == id)
        return;
    qputenv("TZ", id);
    tzset();
}

void Connection::close()
{
    QSqlDatabase d = database();
    // Kept statements are freed on the open session, once it is out of the
    // aborted transaction that closing would end anyway.
    if (!m_kept.isEmpty())
        rollbackQuietly();
    m_kept.clear();
    if (d.isOpen())
        d.close();
    m_inTransaction = false;
    m_lost = false;
}

DbError Connection::failure(const DbError &e)
{
    // A deadlock the server broke failed this transaction and wrote nothing:
    // the user is told so as of any other lock held elsewhere.
    if (e.sqlState() == QLatin1String("40P01"))
        return DbError(e.sqlState(), deadlockText());
    bool gone = e.isConnectionLost();
    if (PGconn *pg = pgHandle(database()))
        gone = gone || PQstatus(pg) == CONNECTION_BAD;
    if (!gone)
        return e;
    m_lost = true;
    m_lostText = connectionLostText();
    // A connection-class state is kept; otherwise 08006 is used, so isConnectionLost holds on the
    // result.
    return DbError(e.isConnectionLost() ? e.sqlState() : QStringLiteral("08006"), connectionLostText());
}

void Connection::keepIfAborted(const QSqlQuery &q)
{
    PGconn *pg = pgHandle(database());
    if (!pg)
        return;
    // The driver reads a result row by row: the rest of a failed one is read
    // here, so the session's state is known (the driver finds nothing left).
    if (PQtransactionStatus(pg) == PQTRANS_ACTIVE)
        while (PGresult *r = PQgetResult(pg))
            PQclear(r);
    if (PQtransactionStatus(pg) == PQTRANS_INERROR)
        m_kept.push_back(q);
}

void Connection::reviveIfLost()
{
    if (!m_lost)
        return;
    // The dead transaction's owner has not rolled back yet: its remaining
    // statements must fail rather than run on a new session one by one.
    if (m_inTransaction)
        throw DbError(QStringLiteral("08003"), connectionLostText());
    {
        QSqlDatabase d = database();
        // The dead handle is closed before open() reuses the same connection name.
        if (d.isOpen())
            d.close();
    }
    try {
        open(m_service, m_user, m_password);
    } catch (const DbError &) {
        // If reopening fails, the session stays marked lost, so the next statement tries again.
        // The caller gets the plain lost text instead of the login error.
        m_lost = true;
        m_lostText = connectionLostText();
        throw DbError(QStringLiteral("08001"), connectionLostText());
    }
}

Connection::Endpoint Connection::endpoint() const
{
    Endpoint e;
    PGconn *pg = isOpen() ? pgHandle(database()) : nullptr;
    if (!pg)
        return e;
    // libpq may return null for these fields; null becomes an empty string.
    auto text = [](const char *v) { return v ? QString::fromUtf8(v) : QString(); };
    e.host = text(PQhost(pg));
    e.port = text(PQport(pg));
    e.dbname = text(PQdb(pg));
    e.user = text(PQuser(pg));
    return e;
}

bool Connection::isOpen() const
{
    return database().isOpen();
}

bool Connection::inTransaction() const
{
    if (PGconn *pg = pgHandle(database())) {
        // With a libpq handle, the server-side state decides: idle in a transaction, aborted
        // (INERROR) and a running command all count. m_inTransaction is used only when no handle
        // is available.
        const PGTransactionStatusType s = PQtransactionStatus(pg);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }
    return m_inTransaction;
}

void Connection::execPlain(const QString &sql)
{
    reviveIfLost();
    // Counted before running, so failed statements are counted too.
    countStatement();
    QSqlQuery q(database());
    if (!q.exec(sql))
        throw failure(makeError(q.lastError()));
}

void Connection::beginTrans()
{
    try {
        execPlain(QStringLiteral("BEGIN"));
    } catch (const DbError &e) {
        // A session that died while idle is found out here; nothing has been
        // done yet, so it is opened again and the transaction begun anew.
        if (!m_lost || m_inTransaction)
            throw;
        execPlain(QStringLiteral("BEGIN"));
    }
    // Set only after BEGIN succeeded; a throw leaves it unchanged.
    m_inTransaction = true;
}

void Connection::commitTrans()
{
    const bool had = m_inTransaction;
    // The flag is cleared before COMMIT, so even a failed commit leaves no transaction counted as
    // open, and reviveIfLost may reopen the session.
    m_inTransaction = false;
    // m_kept is cleared on every exit, throws included, since the transaction ends either way.
    const auto freeKept = qScopeGuard([this] { m_kept.clear(); });
    // The transaction died with its session before it could be committed.
    if (m_lost)
        throw DbError(QStringLiteral("08003"), connectionLostText());
    try {
        execPlain(QStringLiteral("COMMIT"));
    } catch (const DbError &e) {
        // When COMMIT itself found the session gone, the server may or may not have committed, so
        // both the error and lostText say the outcome is unknown. Other COMMIT failures are
        // rethrown unchanged.
        if (had && m_lost) {
            m_lostText = commitUnknownText();
            throw DbError(e.sqlState(), commitUnknownText());
        }
        throw;
    }
}

void Connection::rollbackTrans()
{
    m_inTransaction = false;
    const auto freeKept = qScopeGuard([this] { m_kept.clear(); });
    // The server rolled back a transaction whose session it lost.
    if (m_lost)
        return;
    execPlain(QStringLiteral("ROLLBACK"));
}

void Connection::rollbackQuietly() noexcept
{
    try {
        // Errors are swallowed because destructors and close() call this. m_inTransaction is
        // cleared even when ROLLBACK failed.
        if (!m_lost && isOpen() && inTransaction())
            rollbackTrans();
    } catch (...) {
    }
    m_inTransaction = false;
}

void Connection::execBatch(const QString &sql)
{
    // The driver reports only the first result of a multi-statement batch;
    // libpq's PQexec stops at the first failing statement and returns it.
    reviveIfLost();
    PGconn *pg = pgHandle(database());
    // Without a libpq handle, the batch falls back to the driver, which reports only the first
    // result.
    if (!pg) {
        execPlain(sql);
        return;
    }
    countStatement();
    // The batch is sent as UTF-8. On success PQexec returns the last statement's result, so its
    // status alone tells whether all ran.
    PGresult *r = PQexec(pg, sql.toUtf8().constData());
    // A null result counts as a fatal error. The connection's PQerrorMessage then supplies the
    // text, with an empty state that failure() judges through PQstatus.
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) {
        PQclear(r);
        return;
    }
    const QString state = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg)).trimmed();
    PQclear(r);
    throw failure(DbError(state, text));
}

// ---------------------------------------------------------- TransactionGuard

TransactionGuard::TransactionGuard(Connection &c) : m_conn(c)
{
    // Joining an open transaction leaves m_owns false, so commit() and the destructor leave it
    // alone; only the guard that began it commits or rolls back.
    if (!m_conn.inTransaction()) {
        m_conn.beginTrans();
        m_owns = true;
    }
}

TransactionGuard::~TransactionGuard()
{
    if (m_owns && !m_done)
        m_conn.rollbackQuietly();
}

void TransactionGuard::commit()
{
    // If commitTrans throws, m_done stays false and the destructor still attempts a quiet
    // rollback.
    if (m_owns && !m_done)
        m_conn.commitTrans();
    m_done = true;
}

// ------------------------------------------------------------------ Dataset

int Dataset::fieldIndex(const QString &name) const
{
    // Linear, case-insensitive search; with duplicate names the first one wins.
    for (int i = 0; i < fieldNames.size(); ++i)
        if (fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Dataset::value(int row, const QString &name) const
{
    const int i = fieldIndex(name);
    // An unknown field gives 42703 (undefined column). A row outside 0..count-1, such as the
    // cursor at eof, gives 24000 (invalid cursor state). Both are DbErrors that callers already
    // catch.
    if (i < 0)
        throw DbError(QStringLiteral("42703"), QStringLiteral("field not found: ") + name);
    if (row < 0 || row >= rows.size())
        throw DbError(QStringLiteral("24000"), QStringLiteral("no current row for field ") + name);
    return rows[row][i];
}

QVariant Dataset::value(const QString &name) const
{
    return value(m_cur, name);
}

int Dataset::asInt(const QString &name) const
{
    return value(name).toInt();
}

double Dataset::asFloat(const QString &name) const
{
    return value(name).toDouble();
}

QString Dataset::asStr(const QString &name) const
{
    const QVariant v = value(name);
    if (v.metaType().id() == QMetaType::QDateTime && !v.isNull())
        return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // All other types, including QDate, use QVariant's own string form.
    return v.toString();
}

QDateTime Dataset::asDateTime(const QString &name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return QDateTime();
    // A DATE column arrives as QDate and becomes midnight local time; a QDateTime passes as
    // normalise left it, already local.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

bool Dataset::locate(const QString &name, const QVariant &v)
{
    const int idx = fieldIndex(name);
    if (idx < 0)
        return false;
    // compareValues makes NULL equal only to NULL, so locating a null QVariant finds the first
    // null row.
    for (int r = 0; r < rows.size(); ++r)
        if (compareValues(rows[r][idx], v) == 0) {
            m_cur = r;
            return true;
        }
    return false;
}

void Dataset::sortBy(const QString &name, bool ascending)
{
    const int idx = fieldIndex(name);
    if (idx < 0)
        return;
    // stable_sort keeps equal keys in their fetched order. Descending flips the comparison, so
    // NULLs then come last.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVector<QVariant> &a, const QVector<QVariant> &b) {
        const int c = compareValues(a[idx], b[idx]);
        return ascending ? c < 0 : c > 0;
    });
    // The cursor returns to the first row because the row it pointed at may have moved.
    m_cur = 0;
}

// -------------------------------------------------------------------- Query

Query::Query(Connection &c) : m_conn(&c) {}

void Query::clear()
{
    SQL.clear();
    m_params.clear();
    close();
}

void Query::setParam(const QString &name, ParamType type, const QVariant &value, int size)
{
    Q_UNUSED(size);
    // A leading colon is accepted and stripped, so ":ID" and "ID" name the same parameter.
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    QVariant v;
    switch (type) {
    case ParamType::Integer:
        // A null value becomes a null QVariant of the parameter's type rather than a converted
        // zero.
        v = value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toInt());
        break;
    case ParamType::Double:
        v = value.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(value.toDouble());
        break;
    case ParamType::Boolean:
        v = value.isNull() ? QVariant(QMetaType::fromType<bool>()) : QVariant(value.toBool());
        break;
    case ParamType::DateTime:
        // A null or invalid datetime travels as NULL, not as an empty string.
        if (value.isNull() || !value.toDateTime().isValid()) {
            v = QVariant(QMetaType::fromType<QString>());
        } else {
            // Sent as text with its offset so the server reads the same instant.
            const QDateTime dt = value.toDateTime();
            // toOffsetFromUtc pins the current offset, so the ISO text carries it (a local time at
            // nine hours ahead ends in "+09:00").
            v = dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs);
        }
        break;
    case ParamType::Text:
    case ParamType::LongText:
        v = value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
        break;
    }
    // An existing name in any case is overwritten in place, so setting a parameter twice keeps one
    // entry with the last value.
    for (Param &p : m_params)
        if (p.name.compare(key, Qt::CaseInsensitive) == 0) {
            p.type = type;
            p.value = v;
            return;
        }
    m_params.push_back(Param{key, type, v});
}

void Query::run(bool wantRows, int *affected)
{
    // A read outside any transaction that finds the session dead (the server
    // restarted while the screen stood idle) is simply read again on a new one.
    const bool retry = !m_conn->inTransaction() && !m_conn->lost() &&
                       text().trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    try {
        runOnce(wantRows, affected);
    } catch (const DbError &e) {
        // The retry also needs this attempt to have marked the session lost; runOnce then revives
        // it through reviveIfLost.
        if (!retry || !m_conn->lost() || !e.isConnectionLost())
            throw;
        runOnce(wantRows, affected);
    }
}

void Query::runOnce(bool wantRows, int *affected)
{
    // The previous result is dropped before anything runs, so a failing statement leaves the Query
    // empty and inactive.
    m_data = Dataset();
    m_active = false;
    m_conn->reviveIfLost();
    m_conn->countStatement();
    QSqlQuery q(m_conn->database());
    // Forward-only, because every row is copied out once.
    q.setForwardOnly(true);
    const QString sql = text();
    bool ok;
    if (m_params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            throw m_conn->failure(makeError(q.lastError()));
        for (const Param &p : m_params)
            if (sql.contains(QLatin1Char(':') + p.name, Qt::CaseInsensitive))
                q.bindValue(QLatin1Char(':') + p.name, p.value);
        ok = q.exec();
    }
    if (!ok) {
        // The error is built before keepIfAborted drains further results, so it reflects this
        // statement's failure and the lost state is already recorded.
        const DbError e = m_conn->failure(makeError(q.lastError()));
        m_conn->keepIfAborted(q);
        throw e;
    }
    if (affected)
        *affected = q.numRowsAffected();
    // Rows are read only when asked for and when the statement produced a result set. execSql
    // leaves m_data empty and inactive.
    if (wantRows && q.isSelect()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m_data.fieldNames << rec.fieldName(i);
        while (q.next()) {
            QVector<QVariant> row(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row[i] = normalise(q.value(i));
            m_data.rows.push_back(std::move(row));
        }
        m_active = true;
    }
}

Dataset &Query::open()
{
    run(true, nullptr);
    // The cursor starts on the first row; an empty result is at eof at once.
    m_data.first();
    return m_data;
}

int Query::execSql()
{
    int n = 0;
    // numRowsAffected may be -1 when the driver cannot tell, and that value is returned as is.
    run(false, &n);
    return n;
}

}  // namespace db
