#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {

const QByteArray kRaise("raise\n");

// A folder only this user can use: the runtime folder when the session has
// one, else a private folder under the temporary directory.
QString userRuntimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/riv2-") + QString::number(getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

}  // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent), m_key(key), m_folder(userRuntimeFolder())
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::serverPath() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".sock"); }

QString SingleInstance::lockPath() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".lock"); }

bool SingleInstance::tryAcquire()
{
    if (m_primary)
        return true;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        notifyRunningInstance();
        return false;
    }
    m_primary = true;
    const QString path = serverPath();
    // A socket file left behind by a killed instance blocks listen().
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    // Without the server a later start cannot raise us, but we still run.
    m_server->listen(path);
    return true;
}

bool SingleInstance::notifyRunningInstance()
{
    QLocalSocket s;
    s.connectToServer(serverPath());
    if (!s.waitForConnected(2000))
        return false;
    s.write(kRaise);
    const bool ok = s.waitForBytesWritten(2000);
    s.disconnectFromServer();
    if (s.state() != QLocalSocket::UnconnectedState)
        s.waitForDisconnected(500);
    return ok;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            const QByteArray data = s->readAll();
            if (data.contains("raise"))
                Q_EMIT raiseRequested();
        });
        if (s->bytesAvailable() > 0 && s->readAll().contains("raise"))
            Q_EMIT raiseRequested();
    }
}
