#include "ui/Ui.h"

#include "print/PreviewWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {
UiScript *g_script = nullptr;

bool record(Ui::Kind kind, const QString &caption, const QString &text, bool *answer)
{
    if (!g_script)
        return false;
    g_script->messages.push_back({kind, caption, text});
    if (answer) {
        *answer = g_script->answers.isEmpty() ? g_script->defaultAnswer : g_script->answers.dequeue();
    }
    return true;
}

QWidget *parentOr(QWidget *p)
{
    return p ? p : QApplication::activeWindow();
}

QString takeFileName()
{
    return g_script->fileNames.isEmpty() ? QString() : g_script->fileNames.dequeue();
}
}  // namespace

UiScript::UiScript() : m_previous(g_script) { g_script = this; }
UiScript::~UiScript() { g_script = m_previous; }
UiScript *UiScript::current() { return g_script; }

QStringList UiScript::texts() const
{
    QStringList r;
    for (const Message &m : messages)
        r << m.text;
    return r;
}

bool UiScript::saw(const QString &text) const
{
    for (const Message &m : messages)
        if (m.text == text)
            return true;
    return false;
}

namespace Ui {

void warn(const QString &text, const QString &caption, QWidget *parent)
{
    if (record(Kind::Warning, caption, text, nullptr))
        return;
    QMessageBox::warning(parentOr(parent), caption, text);
}

void info(const QString &text, const QString &caption, QWidget *parent)
{
    if (record(Kind::Information, caption, text, nullptr))
        return;
    QMessageBox::information(parentOr(parent), caption, text);
}

void error(const QString &text, const QString &caption, QWidget *parent)
{
    if (record(Kind::Error, caption, text, nullptr))
        return;
    QMessageBox::critical(parentOr(parent), caption, text);
}

bool confirm(const QString &text, const QString &caption, QWidget *parent)
{
    bool yes = false;
    if (record(Kind::Confirmation, caption, text, &yes))
        return yes;
    return QMessageBox::question(parentOr(parent), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void plain(const QString &text, QWidget *parent)
{
    if (record(Kind::Plain, QString(), text, nullptr))
        return;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parentOr(parent));
    box.exec();
}

bool plainConfirm(const QString &text, QWidget *parent)
{
    bool yes = false;
    if (record(Kind::PlainConfirmation, QString(), text, &yes))
        return yes;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Yes | QMessageBox::No, parentOr(parent));
    return box.exec() == QMessageBox::Yes;
}

Answer askYesNoCancel(const QString &text, const QString &caption, QWidget *parent)
{
    if (g_script) {
        g_script->messages.push_back({Kind::YesNoCancel, caption, text});
        return g_script->choices.isEmpty() ? g_script->defaultChoice : g_script->choices.dequeue();
    }
    const auto b = QMessageBox::warning(parentOr(parent), caption, text,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

int execModal(QDialog *dialog)
{
    if (g_script) {
        if (g_script->onModal)
            return g_script->onModal(dialog);
        return QDialog::Rejected;
    }
    return dialog->exec();
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (g_script)
        return takeFileName();
    return QFileDialog::getOpenFileName(parentOr(parent), caption, dir, filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (g_script)
        return takeFileName();
    return QFileDialog::getSaveFileName(parentOr(parent), caption, dir, filter);
}

QString directoryName(QWidget *parent, const QString &caption, const QString &dir)
{
    if (g_script)
        return takeFileName();
    return QFileDialog::getExistingDirectory(parentOr(parent), caption, dir);
}

void showPreview(std::shared_ptr<const print::Document> doc)
{
    if (g_script) {
        g_script->previews.push_back(std::move(doc));
        return;
    }
    print::showPreviewWindow(std::move(doc));
}

bool openExternal(const QString &pathOrUrl)
{
    if (g_script) {
        g_script->openedExternally << pathOrUrl;
        return true;
    }
    const QUrl url = pathOrUrl.contains(QLatin1String(":")) && !QFileInfo::exists(pathOrUrl)
                         ? QUrl(pathOrUrl)
                         : QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

}  // namespace Ui
