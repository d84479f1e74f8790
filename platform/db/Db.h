#pragma once
// Database access over Qt's QPSQL driver: one Connection per program, Query
// objects that collect SQL line by line with typed named parameters, and whole
// results held in memory as a Dataset.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

namespace db {

class DbError : public std::runtime_error {
public:
    DbError(const QString &sqlState, const QString &text);
    QString sqlState() const { return m_sqlState; }
    QString text() const { return m_text; }
    // 55P03: a FOR UPDATE NOWAIT that another session's lock refused;
    // 40P01: a deadlock the server broke by failing this transaction. Either
    // way nothing of the transaction is written and the user may try again.
    bool isLockFailure() const
    {
        return m_sqlState == QLatin1String("55P03") || m_sqlState == QLatin1String("40P01");
    }
    // The server went away or cut this session (class 08, 57P01..57P03): the
    // open transaction died with it; text() says so in plain Japanese.
    bool isConnectionLost() const;

private:
    QString m_sqlState;
    QString m_text;
};

class Connection {
public:
    explicit Connection(const QString &name = QStringLiteral("ADOCPOST"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the libpq service `service` as `user`. An empty password leaves it
    // to libpq (service file or password file). Throws DbError.
    void open(const QString &service, const QString &user, const QString &password);
    void close();
    bool isOpen() const;

    // The session was lost (server stopped or restarted, backend terminated,
    // network cut). The next statement opens it again with the same service,
    // user and password, unless the transaction that died with it has not
    // been rolled back by its owner yet: until then every statement fails, so
    // none of the owner's later statements can run outside its transaction.
    bool lost() const { return m_lost; }
    // How the session was lost, in plain words (connectionLostText(), or
    // commitUnknownText() after a COMMIT that got no answer); empty unless
    // lost(). For screens that learn of a failure from a result, not an error.
    QString lostText() const { return m_lost ? m_lostText : QString(); }
    QString name() const { return m_name; }
    QSqlDatabase database() const;

    // Where the open session is, as libpq resolved its service: host (or
    // socket folder), port, database and user; all empty when not open.
    struct Endpoint {
        QString host, port, dbname, user;
    };
    Endpoint endpoint() const;
    // The service and password the connection was opened with (an empty
    // password: libpq found one). For child tools that must reach the server
    // as this connection does; never shown, logged or stored.
    QString service() const { return m_service; }
    QString password() const { return m_password; }

    bool inTransaction() const;
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    // Rolls back only when a transaction is open; never throws.
    void rollbackQuietly() noexcept;

    // Runs a batch of statements as one simple query (no parameters).
    void execBatch(const QString &sql);

    // The zone the session and this process count days in: the database's
    // default time zone (stored by the installer), else kDefaultZone.
    QString zone() const { return m_zone; }
    // Sets the session and this process to `zone` (the installer, after
    // storing a new one). Throws DbError.
    void applyZone(const QString &zone);

    // Connection-option value quoted for a libpq conninfo string.
    static QString conninfoQuote(const QString &value);

    // Statements sent through this connection so far (queries, statements,
    // batches, transaction control); benchmarks and tests compare it.
    quint64 statementCount() const { return m_statements; }
    void countStatement() { ++m_statements; }

    // The error of a failed statement; notes a lost session (and then gives
    // the plain message). Used by Query.
    DbError failure(const DbError &e);
    // Opens a lost session again (see lost()). Throws DbError.
    void reviveIfLost();
    // Keeps the failed statement `q` until its aborted transaction ends: the
    // server refuses to free a statement before that (the driver would warn).
    void keepIfAborted(const QSqlQuery &q);

private:
    void execPlain(const QString &sql);
    QVector<QSqlQuery> m_kept;  // see keepIfAborted()
    QString m_name;
    QString m_zone;
    QString m_service, m_user, m_password;
    bool m_lost = false;
    QString m_lostText;
    bool m_inTransaction = false;
    quint64 m_statements = 0;
};

// Message of a lost session: what happened and that nothing was saved.
QString connectionLostText();
// Message of a deadlock the server broke (reported like a lock held elsewhere).
QString deadlockText();
// Message of a COMMIT whose answer was lost with the session.
QString commitUnknownText();
// The plain text of a lost session that `e` carries (connectionLostText() or
// commitUnknownText()); empty for any other error, including a server that
// could not be reached at login (its own text says why).
QString lostSessionText(const std::exception &e);

// The zone an installation's dates are meant in when its database names none.
inline constexpr const char *kDefaultZone = "Asia/Tokyo";

// Makes `zone` this process's local time zone ("today", dates read back).
void useLocalZone(const QString &zone);

// Rolls back on destruction unless commit() was called. Begins a transaction
// only when none is open; otherwise joins it and leaves it to its owner.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection &c);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    void commit();
    bool owns() const { return m_owns; }

private:
    Connection &m_conn;
    bool m_owns = false;
    bool m_done = false;
};

enum class ParamType { Integer, Text, Double, DateTime, Boolean, LongText };

class Dataset {
public:
    QStringList fieldNames;
    QVector<QVector<QVariant>> rows;

    int recordCount() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    bool eof() const { return m_cur >= rows.size(); }
    bool bof() const { return m_cur <= 0; }
    void first() { m_cur = 0; }
    void last() { m_cur = rows.isEmpty() ? 0 : rows.size() - 1; }
    void next() { if (m_cur < rows.size()) ++m_cur; }
    void prior() { if (m_cur > 0) --m_cur; }
    int recNo() const { return m_cur; }  // 0-based
    void setRecNo(int i) { m_cur = qBound(0, i, int(rows.size())); }

    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when missing
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QVariant value(const QString &name) const;  // current row; throws on unknown field
    QVariant value(int row, const QString &name) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    int asInt(const QString &name) const;
    double asFloat(const QString &name) const;
    QString asStr(const QString &name) const;
    QDateTime asDateTime(const QString &name) const;

    // Moves to the first row whose field equals value; false leaves the cursor.
    bool locate(const QString &name, const QVariant &value);
    // Stable in-memory sort; NULLs first when ascending.
    void sortBy(const QString &name, bool ascending);

private:
    int m_cur = 0;
};

class Query {
public:
    explicit Query(Connection &c);

    QStringList SQL;
    void clear();
    void add(const QString &line) { SQL << line; }
    QString text() const { return SQL.join(QLatin1Char('\n')); }

    // Parameters by name without the colon; a null QVariant travels as NULL.
    void setParam(const QString &name, ParamType type, const QVariant &value, int size = 0);
    void setInt(const QString &name, const QVariant &v) { setParam(name, ParamType::Integer, v); }
    void setStr(const QString &name, const QString &v, int size = 0) { setParam(name, ParamType::Text, v, size); }
    void setNullStr(const QString &name) { setParam(name, ParamType::Text, QVariant()); }
    void setFloat(const QString &name, const QVariant &v) { setParam(name, ParamType::Double, v); }
    void setDateTime(const QString &name, const QDateTime &v) { setParam(name, ParamType::DateTime, v); }
    void clearParams() { m_params.clear(); }

    // Runs a statement that returns rows, reads them all. Throws DbError.
    Dataset &open();
    // Runs a statement without result; returns the number of rows affected.
    int execSql();
    void close() { m_data = Dataset(); m_active = false; }
    bool active() const { return m_active; }

    Dataset &data() { return m_data; }
    const Dataset &data() const { return m_data; }
    // Shortcuts on the current row of the last result.
    bool eof() const { return m_data.eof(); }
    void next() { m_data.next(); }
    void first() { m_data.first(); }
    int recordCount() const { return m_data.recordCount(); }
    bool isEmpty() const { return m_data.isEmpty(); }
    QVariant value(const QString &n) const { return m_data.value(n); }
    int asInt(const QString &n) const { return m_data.asInt(n); }
    double asFloat(const QString &n) const { return m_data.asFloat(n); }
    QString asStr(const QString &n) const { return m_data.asStr(n); }
    QDateTime asDateTime(const QString &n) const { return m_data.asDateTime(n); }
    bool isNull(const QString &n) const { return m_data.isNull(n); }

    Connection &connection() { return *m_conn; }

private:
    struct Param {
        QString name;
        ParamType type;
        QVariant value;
    };
    void run(bool wantRows, int *affected);
    void runOnce(bool wantRows, int *affected);
    Connection *m_conn;
    QVector<Param> m_params;
    Dataset m_data;
    bool m_active = false;
};

}  // namespace db
