#pragma once
// One running client per user. The first process holds a lock file and a
// local server in the user's runtime folder; a later start asks it to bring
// its main window forward and then ends. A lock left by a killed process is
// recognised as stale and taken over, as is its socket file.

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key = QStringLiteral("prjRIV2"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance. False when another
    // running instance holds it; that instance has been asked to raise itself.
    bool tryAcquire();
    bool isPrimary() const { return m_primary; }

    // Per-user paths of the server socket and the lock file.
    QString serverPath() const;
    QString lockPath() const;

Q_SIGNALS:
    // A later start asked this instance to bring its main window forward.
    void raiseRequested();

private:
    void onNewConnection();
    bool notifyRunningInstance();
    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
};
