/*
 * Sends every message box, file dialog, modal dialog, preview and external open through one place.
 * While a UiScript exists, messages are recorded and answered from its queues, file names come
 * from its list, previews are kept and modal dialogs go to its onModal. Scripts nest, and each one
 * restores the previous script when destroyed. With no script, real Qt widgets are shown. The file
 * also holds application setup (Japanese locale and translations, event filters) and the last
 * folder for each kind of file, kept in the ini file's FOLDERS section.
 */
#include "ui/Ui.h"

#include "IniFile.h"
#include "db/Db.h"
#include "print/PreviewWindow.h"
#include "widgets/DisabledText.h"
#include "widgets/EntryGuard.h"
#include "widgets/FieldExit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>
#include <exception>

namespace {
// The innermost live UiScript; nullptr when none exists.
UiScript *g_script = nullptr;
// Caption used when a message is given an empty one.
QString g_appTitle = QStringLiteral("RIV2");

// A message box that takes its place on its owner once its size is known,
// which QMessageBox settles only in its own show.
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *e) override
    {
        QMessageBox::showEvent(e);
        // Placing the box after the base show uses its final size; placing it earlier would centre
        // a box of the wrong size.
        Ui::placeCentred(this, parentWidget());
    }
};

// The box is destroyed on return; the result is the StandardButton pressed, as an int.
int execBox(Ui::Kind kind, const QString &caption, const QString &text, QWidget *parent)
{
    std::unique_ptr<QMessageBox> box = Ui::createMessageBox(kind, caption, text, parent);
    return box->exec();
}

// True means a script handled the message, so no box is built. A confirmation is answered from the
// queue, or from defaultAnswer once the queue is empty.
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

// A message shown while a lost database session is being handled (from the
// catch of the action that failed) says so after the screen's own text: a
// bare "更新に失敗しました。" would not tell that nothing was saved, nor that
// the next try opens the session again. Texts that already say it stay.
QString withLostSession(const QString &text)
{
    // Outside a catch handler there is no current exception and the text is returned unchanged, as
    // it is for exceptions that do not derive from std::exception.
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return text;
    QString lost;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &e) {
        lost = db::lostSessionText(e);
    } catch (...) {
    }
    if (lost.isEmpty() || text.contains(lost))
        return text;
    return text + QStringLiteral("\r\n") + lost;
}

QWidget *parentOr(QWidget *p)
{
    return p ? p : QApplication::activeWindow();
}

// Only called while a script exists; an empty queue gives an empty name, which the callers treat
// as a cancelled dialog.
QString takeFileName()
{
    return g_script->fileNames.isEmpty() ? QString() : g_script->fileNames.dequeue();
}
}  // namespace

// Scripts must be destroyed in the reverse order of their creation, or g_script is restored to the
// wrong one.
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

// Compares whole texts exactly, including any lost-session line appended by withLostSession.
bool UiScript::saw(const QString &text) const
{
    for (const Message &m : messages)
        if (m.text == text)
            return true;
    return false;
}

namespace Ui {

bool installJapaneseTranslations()
{
    // Parented to qApp so it lives as long as the application; when loading fails it is deleted
    // and nothing is installed.
    auto *t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    return true;
}

void prepareApplication()
{
    // Makes a default-constructed QLocale format numbers and dates the Japanese way.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    installJapaneseTranslations();
    widgets::installReadableDisabledText();
    widgets::installSelectOnProgramFocus();
    widgets::installEntryGuard();
}

namespace {
class PlainTextLabels : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Polish arrives before a label is first shown, so no label ever renders rich text;
        // returning false lets the event go on.
        if (e->type() == QEvent::Polish)
            if (auto *l = qobject_cast<QLabel *>(o))
                l->setTextFormat(Qt::PlainText);
        return false;
    }
};

// A window that had the keyboard and closes hands it to the window below:
// the modal window still open, else its owner. Not every window manager,
// nor the offscreen platform, activates that window by itself; with no
// active window every key typed next is lost, even though the screen below
// has put its focus into the field a message was about.
class KeyboardReturn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type t = e->type();
        // Only WindowActivate and Hide on top-level widgets matter here.
        if ((t != QEvent::Hide && t != QEvent::WindowActivate) || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow())
            return false;
        if (t == QEvent::WindowActivate) {
            m_last = w;
            return false;
        }
        if (e->spontaneous())  // minimised, not closed
            return false;
        // Deactivated already or about to be; another window that took the
        // keyboard meanwhile keeps it.
        QWidget *active = QApplication::activeWindow();
        // Acts only when the window being hidden held the keyboard last and no other window has
        // taken it since.
        if (w != m_last || (active && active != w))
            return false;
        // The modal widget still open wins; otherwise the hidden window's owner is used.
        QWidget *below = QApplication::activeModalWidget();
        if (!below && w->parentWidget())
            below = w->parentWidget()->window();
        if (below && below != w && below->isVisible() && !below->isActiveWindow())
            below->activateWindow();
        return false;
    }

private:
    QPointer<QWidget> m_last;  // the window that had the keyboard last
};
}  // namespace

void installKeyboardReturn()
{
    // The static guard installs the filter once per process. A call made before the QApplication
    // exists does nothing, and a later call installs it.
    static KeyboardReturn *filter = nullptr;
    if (!filter && qApp) {
        filter = new KeyboardReturn(qApp);
        qApp->installEventFilter(filter);
    }
}

void installPlainTextLabels()
{
    static PlainTextLabels *filter = nullptr;
    if (!filter && qApp) {
        filter = new PlainTextLabels(qApp);
        qApp->installEventFilter(filter);
    }
}

void setApplicationTitle(const QString &title) { g_appTitle = title; }
QString applicationTitle() { return g_appTitle; }

std::unique_ptr<QMessageBox> createMessageBox(Kind kind, const QString &caption, const QString &text, QWidget *parent)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool question = false;
    // YesNoCancel gets the warning icon and three buttons. Confirmation and PlainConfirmation get
    // Yes and No, and every other kind gets OK alone.
    switch (kind) {
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Confirmation:
        icon = QMessageBox::Question;
        question = true;
        break;
    case Kind::Plain:
        break;
    case Kind::PlainConfirmation:
        question = true;
        break;
    case Kind::YesNoCancel:
        icon = QMessageBox::Warning;
        break;
    }
    const QMessageBox::StandardButtons buttons = kind == Kind::YesNoCancel
        ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
        : question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok);
    auto box = std::make_unique<PlacedMessageBox>(icon, caption.isEmpty() ? applicationTitle() : caption, text, buttons,
                                                  parent);
    // Messages quote stored names and typed values: shown as they stand,
    // never read as markup.
    box->setTextFormat(Qt::PlainText);
    // The buttons of a Japanese desktop, whatever this one's language.
    static const struct {
        QMessageBox::StandardButton button;
        const char16_t *text;
    } kTexts[] = {{QMessageBox::Ok, u"OK"}, {QMessageBox::Yes, u"はい"}, {QMessageBox::No, u"いいえ"},
                  {QMessageBox::Cancel, u"キャンセル"}};
    // button() is null for buttons the box lacks, so only the buttons present are renamed.
    for (const auto &t : kTexts)
        if (QAbstractButton *b = box->button(t.button))
            b->setText(QString::fromUtf16(t.text));
    // A Confirmation defaults to No, while a PlainConfirmation leaves the default to QMessageBox.
    // Escape answers No for both, and Cancel for YesNoCancel.
    if (question) {
        if (kind == Kind::Confirmation)
            box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
    } else if (kind == Kind::YesNoCancel) {
        box->setDefaultButton(QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
    }
    return box;
}

void placeCentred(QWidget *w, const QWidget *owner)
{
    // The owner counts only when it is visible and is not the window itself; otherwise the window
    // is centred on its screen's available area.
    const QWidget *o = owner ? owner->window() : nullptr;
    if (o && (!o->isVisible() || o == w))
        o = nullptr;
    QScreen *screen = o ? o->screen() : w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The window manager's frame: the window's own once it has one, else as
    // the owner's.
    auto frameOf = [](const QWidget *x) {
        // Before a window is first shown its frame and geometry coincide, giving null margins,
        // which is why the owner's frame is borrowed then.
        const QRect f = x->frameGeometry(), g = x->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    QMargins frame = frameOf(w);
    if (frame.isNull() && o)
        frame = frameOf(o);
    QRect target(QPoint(0, 0), w->size().grownBy(frame));
    target.moveCenter(o ? o->frameGeometry().center() : avail.center());
    // Right and bottom are clamped before left and top, so a window larger than the screen keeps
    // its title bar and left edge on screen.
    if (target.right() > avail.right())
        target.moveRight(avail.right());
    if (target.bottom() > avail.bottom())
        target.moveBottom(avail.bottom());
    if (target.left() < avail.left())
        target.moveLeft(avail.left());
    if (target.top() < avail.top())
        target.moveTop(avail.top());
    // move() positions the frame's top-left, which is why target includes the frame.
    w->move(target.topLeft());
}

void warn(const QString &message, const QString &caption, QWidget *parent)
{
    // The lost-session line is added before recording, so a script sees the final text. confirm
    // and plainConfirm pass their text unchanged.
    const QString text = withLostSession(message);
    if (record(Kind::Warning, caption, text, nullptr))
        return;
    execBox(Kind::Warning, caption, text, parentOr(parent));
}

void info(const QString &message, const QString &caption, QWidget *parent)
{
    const QString text = withLostSession(message);
    if (record(Kind::Information, caption, text, nullptr))
        return;
    execBox(Kind::Information, caption, text, parentOr(parent));
}

void error(const QString &message, const QString &caption, QWidget *parent)
{
    const QString text = withLostSession(message);
    if (record(Kind::Error, caption, text, nullptr))
        return;
    execBox(Kind::Error, caption, text, parentOr(parent));
}

bool confirm(const QString &text, const QString &caption, QWidget *parent)
{
    bool yes = false;
    if (record(Kind::Confirmation, caption, text, &yes))
        return yes;
    return execBox(Kind::Confirmation, caption, text, parentOr(parent)) == QMessageBox::Yes;
}

void plain(const QString &message, QWidget *parent)
{
    const QString text = withLostSession(message);
    if (record(Kind::Plain, applicationTitle(), text, nullptr))
        return;
    execBox(Kind::Plain, applicationTitle(), text, parentOr(parent));
}

bool plainConfirm(const QString &text, QWidget *parent)
{
    bool yes = false;
    if (record(Kind::PlainConfirmation, applicationTitle(), text, &yes))
        return yes;
    return execBox(Kind::PlainConfirmation, applicationTitle(), text, parentOr(parent)) == QMessageBox::Yes;
}

Answer askYesNoCancel(const QString &text, const QString &caption, QWidget *parent)
{
    // The script's choices are used in order, then defaultChoice.
    if (g_script) {
        g_script->messages.push_back({Kind::YesNoCancel, caption, text});
        return g_script->choices.isEmpty() ? g_script->defaultChoice : g_script->choices.dequeue();
    }
    const int b = execBox(Kind::YesNoCancel, caption, text, parentOr(parent));
    // Any button other than Yes and No, including Escape, maps to Cancel.
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

int execModal(QDialog *dialog)
{
    // Under a script without onModal, the dialog is never shown and counts as rejected.
    if (g_script) {
        if (g_script->onModal)
            return g_script->onModal(dialog);
        return QDialog::Rejected;
    }
    return dialog->exec();
}

namespace {

const QString kFolderSection = QStringLiteral("FOLDERS");

// Each FileKind has its own key, so CSV and PDF folders are remembered separately.
QString folderKey(FileKind kind)
{
    switch (kind) {
    case FileKind::Csv:
        return QStringLiteral("CSV");
    case FileKind::Pdf:
        return QStringLiteral("PDF");
    case FileKind::ErrorLog:
        return QStringLiteral("ERRLOG");
    case FileKind::EfFile:
        return QStringLiteral("EF");
    case FileKind::Backup:
        return QStringLiteral("BACKUP");
    case FileKind::Tool:
        return QStringLiteral("TOOL");
    }
    return QString();
}

// A relative path is rejected even when it names an existing folder.
bool isFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isAbsolute() && QFileInfo(path).isDir(); }

QString documentsFolder()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(d) ? d : QDir::homePath();
}

// The dialog's start, and the script's record of it.
QString startOf(FileKind kind, const QString &dir)
{
    // Every start is logged to the script, so tests can check where a dialog would open.
    const QString start = dialogStart(kind, dir);
    if (g_script)
        g_script->dialogStarts << start;
    return start;
}

// Qt's own file dialog, which speaks the program's language; a desktop's
// dialog speaks the desktop's, English on many.
constexpr QFileDialog::Option kOwnDialog = QFileDialog::DontUseNativeDialog;

QString noteChoice(FileKind kind, const QString &path, bool folder = false)
{
    // An empty path (a cancelled dialog) leaves the remembered folder unchanged.
    if (!path.isEmpty())
        rememberFolder(kind, path, folder);
    return path;
}

}  // namespace

QString dialogStart(FileKind kind, const QString &dir)
{
    const QFileInfo given(dir);
    // An absolute dir is used as given when it is a folder, or names a file in an existing folder
    // (a file yet to be created).
    if (!dir.isEmpty() && given.isAbsolute() && (given.isDir() || isFolder(given.absolutePath())))
        return dir;
    QString folder;
    ReadIniStr(kFolderSection, folderKey(kind), folder);
    if (!isFolder(folder))
        folder = documentsFolder();
    // A relative name would be read against the working folder: only its
    // file name is kept.
    const QString name = dir.isEmpty() || given.isDir() ? QString() : given.fileName();
    // For example, a relative "out/report.pdf" gives the remembered folder joined with
    // "report.pdf".
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void rememberFolder(FileKind kind, const QString &chosen, bool folder)
{
    const QFileInfo fi(chosen);
    if (!fi.isAbsolute())
        return;
    // A chosen file remembers its folder; a chosen folder (folder = true) remembers itself.
    const QString path = folder ? fi.absoluteFilePath() : fi.absolutePath();
    // A failed ini write is swallowed, so remembering a folder never turns a chosen file into an
    // error.
    try {
        if (EnsureAppFolder())
            WriteIniStr(kFolderSection, folderKey(kind), path);
    } catch (const std::exception &) {
    }
}

QString openFileName(QWidget *parent, FileKind kind, const QString &caption, const QString &dir, const QString &filter)
{
    const QString start = startOf(kind, dir);
    if (g_script)
        return noteChoice(kind, takeFileName());
    return noteChoice(kind, QFileDialog::getOpenFileName(parentOr(parent), caption, start, filter, nullptr, kOwnDialog));
}

QString saveFileName(QWidget *parent, FileKind kind, const QString &caption, const QString &dir, const QString &filter,
                     const QString &suffix)
{
    QString start = startOf(kind, dir);
    if (suffix.isEmpty()) {
        if (g_script)
            return noteChoice(kind, takeFileName());
        return noteChoice(kind, QFileDialog::getSaveFileName(parentOr(parent), caption, start, filter, nullptr, kOwnDialog));
    }
    // A dialog asks about the name as typed and the suffix comes after it
    // (the desktop's own dialog does so): the question about replacing is
    // asked here, once, about the name that is written.
    const QString ending = QLatin1Char('.') + suffix;
    // Repeats until a name is accepted or the dialog is cancelled; under a script an empty queue
    // ends the loop with an empty name.
    for (;;) {
        QString path;
        if (g_script) {
            path = takeFileName();
        } else {
            QFileDialog d(parentOr(parent), caption, start, filter);
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setFileMode(QFileDialog::AnyFile);
            d.setDefaultSuffix(suffix);
            // Qt's own overwrite question would ask about the name before the suffix is added, so
            // it is turned off and asked below instead.
            d.setOptions(kOwnDialog | QFileDialog::DontConfirmOverwrite);
            if (d.exec() == QDialog::Accepted)
                path = d.selectedFiles().value(0);
        }
        if (path.isEmpty())
            return QString();
        // The check ignores case: "report" becomes "report.pdf", while "REPORT.PDF" stays as
        // typed.
        if (!path.endsWith(ending, Qt::CaseInsensitive))
            path += ending;
        const QFileInfo fi(path);
        if (!fi.exists() || fi.isDir()
            || confirm(QStringLiteral("%1 は既に存在します。\r\n置き換えますか？").arg(fi.fileName()), caption, parent))
            return noteChoice(kind, path);
        // After a No, the dialog opens again at the refused name.
        start = path;
        if (g_script)
            g_script->dialogStarts << start;
    }
}

QString directoryName(QWidget *parent, FileKind kind, const QString &caption, const QString &dir)
{
    const QString start = startOf(kind, dir);
    if (g_script)
        return noteChoice(kind, takeFileName(), true);
    // true: the chosen folder itself is remembered, not its parent.
    return noteChoice(kind, QFileDialog::getExistingDirectory(parentOr(parent), caption, start, QFileDialog::ShowDirsOnly | kOwnDialog), true);
}

void showPreview(std::shared_ptr<const print::Document> doc)
{
    if (g_script) {
        // The script keeps the document for tests to inspect; no window is opened.
        g_script->previews.push_back(std::move(doc));
        return;
    }
    print::showPreviewWindow(std::move(doc));
}

bool openExternal(const QString &pathOrUrl, QObject *context, std::function<void()> failed)
{
    if (g_script) {
        g_script->openedExternally << pathOrUrl;
        // With realExternal unset, the open is only recorded and reported as successful.
        if (!g_script->realExternal)
            return true;
    }
    // A string with a colon that is not an existing path is read as a URL; anything else,
    // including an existing path with a colon, is a local file.
    const QUrl url = pathOrUrl.contains(QLatin1String(":")) && !QFileInfo::exists(pathOrUrl)
                         ? QUrl(pathOrUrl)
                         : QUrl::fromLocalFile(pathOrUrl);
    // The desktop's opener starts at once and says only by its exit status
    // that no program takes the file; Qt would report the start alone.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // No parent: a handler still open when the program ends stays open.
    auto *p = new QProcess;
    p->setProgram(opener);
    p->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    // A context that is deleted before the opener exits suppresses failed; with no context, failed
    // is always called on failure.
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    auto report = [guard, guarded, failed] {
        if (failed && (!guarded || guard))
            failed();
    };
    QObject::connect(p, &QProcess::finished, p, [p, report](int code, QProcess::ExitStatus status) {
        // A crash or a non-zero exit status means no program took the file; the process deletes
        // itself either way.
        if (status != QProcess::NormalExit || code != 0)
            report();
        p->deleteLater();
    });
    p->start();
    // true only means the opener started; a later refusal arrives through failed.
    if (!p->waitForStarted()) {
        p->deleteLater();
        return false;
    }
    return true;
}

}  // namespace Ui
