#pragma once
// Every message box, modal dialog, file dialog and print preview goes through
// here. The program shows real Qt dialogs; a test installs a UiScript that
// records and answers them, so no test ever waits on a window.

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QMessageBox;
class QObject;
class QWidget;

namespace print {
struct Document;
}

namespace Ui {

enum class Kind { Warning, Information, Confirmation, Error, Plain, PlainConfirmation, YesNoCancel };
// Answer of a three-way question.
enum class Answer { Yes, No, Cancel };

// Task-style boxes captioned with `caption` (the product name by default).
// Shown while a lost database session is being handled (inside the catch of
// the failed action), warn, info, error and plain add its plain text on the
// next line, so every screen's own failure message says why and that nothing
// was saved.
void warn(const QString &text, const QString &caption = QStringLiteral("RIV2"), QWidget *parent = nullptr);
void info(const QString &text, const QString &caption = QStringLiteral("RIV2"), QWidget *parent = nullptr);
void error(const QString &text, const QString &caption = QStringLiteral("RIV2"), QWidget *parent = nullptr);
// Yes/No; true for Yes.
bool confirm(const QString &text, const QString &caption = QStringLiteral("RIV2"), QWidget *parent = nullptr);
// Plain message boxes without a title.
void plain(const QString &text, QWidget *parent = nullptr);
bool plainConfirm(const QString &text, QWidget *parent = nullptr);
// Warning with the buttons Yes, No and Cancel (Esc cancels).
Answer askYesNoCancel(const QString &text, const QString &caption = QStringLiteral("RIV2"), QWidget *parent = nullptr);

// Loads Qt's own Japanese texts (file dialogs, edit menus, standard buttons)
// whatever the desktop language; false when the file is not installed,
// which is no error: those texts then stay English.
bool installJapaneseTranslations();

// What both programs set once their application exists, before any window
// (the tests' main does the same): Japanese throughout, whatever the
// desktop's language (the default locale Japanese in Japan, so calendars
// name months and weekdays in Japanese and start their weeks on Sunday, and
// Qt's own texts), disabled text readable on the normal faces, an edit
// that the program puts the focus into with its whole text selected, and no
// window acting while a date or time box of it holds an entry that cannot
// be read (widgets/EntryGuard.h).
void prepareApplication();

// Every label of the program shows its text as plain text: labels carry
// names and notes users typed, which must never be read as markup. Installed
// once on the application (the program's start and the tests' main).
void installPlainTextLabels();

// When a window that has the keyboard closes, the window below it (the
// modal window still open, else its owner) gets the keyboard, whatever the
// window manager does. Installed once on the application (the program's
// start and the tests' main).
void installKeyboardReturn();

// The caption of boxes that have none of their own; "RIV2" until set.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// The real box shown for a message: Japanese buttons ("OK", "はい"/"いいえ"),
// placed on its owner when shown. Not shown yet; the caller runs it.
std::unique_ptr<QMessageBox> createMessageBox(Kind kind, const QString &caption, const QString &text,
                                              QWidget *parent);

// Moves the window `w` so that it is centred on `owner` (on the screen when
// there is none or it is hidden) and lies wholly on that screen.
void placeCentred(QWidget *w, const QWidget *owner);

// Shows `dialog` modally and returns its result code.
int execModal(QDialog *dialog);

// What a file dialog chooses; each kind remembers its own last folder.
enum class FileKind { Csv, Pdf, ErrorLog, EfFile, Backup, Tool };

// Where a dialog for `kind` starts: `dir` when it is an absolute path to an
// existing folder or into one (a file or folder the screen already names);
// else the folder last chosen for that kind (settings file), else the
// user's documents folder (home when it is missing), never the working
// folder. A file name in `dir` stays proposed.
QString dialogStart(FileKind kind, const QString &dir);
// Notes the folder of `chosen` (a folder dialog: `chosen` itself) as the
// last one of `kind`; a settings file that cannot be written keeps the old.
void rememberFolder(FileKind kind, const QString &chosen, bool isFolder = false);

// Empty result: cancelled. `dir` as for dialogStart().
QString openFileName(QWidget *parent, FileKind kind, const QString &caption, const QString &dir, const QString &filter);
// With a `suffix` (without its dot), a name typed without it gets it, and an
// existing file of the name so completed is replaced only after a Yes
// (Ui::confirm); No offers the dialog again.
QString saveFileName(QWidget *parent, FileKind kind, const QString &caption, const QString &dir, const QString &filter,
                     const QString &suffix = QString());
QString directoryName(QWidget *parent, FileKind kind, const QString &caption, const QString &dir);

// Shows the preview window for a finished document.
void showPreview(std::shared_ptr<const print::Document> doc);

// Opens a file or URL with the desktop's handler; false when no handler
// could be started. The desktop's opener tells only later that it found no
// program for the file: then `failed` runs, unless `context` is gone.
bool openExternal(const QString &pathOrUrl, QObject *context = nullptr, std::function<void()> failed = {});

}  // namespace Ui

// Test responder. While one exists every Ui call is answered by it.
class UiScript {
public:
    struct Message {
        Ui::Kind kind;
        QString caption;
        QString text;
    };

    UiScript();
    ~UiScript();
    UiScript(const UiScript &) = delete;
    UiScript &operator=(const UiScript &) = delete;

    static UiScript *current();

    QList<Message> messages;
    // Answers to confirmations, in order; when empty `defaultAnswer` is used.
    QQueue<bool> answers;
    bool defaultAnswer = true;
    // Answers to Yes/No/Cancel questions, in order; when empty `defaultChoice`.
    QQueue<Ui::Answer> choices;
    Ui::Answer defaultChoice = Ui::Answer::Cancel;
    // Called for every modal dialog instead of exec(); returns the result code.
    // Without a handler a dialog is rejected.
    std::function<int(QDialog *)> onModal;
    // File names handed to file dialogs, in order; empty queue cancels.
    QQueue<QString> fileNames;
    // Where each file dialog would have started (dialogStart), in order.
    QStringList dialogStarts;
    QList<std::shared_ptr<const print::Document>> previews;
    QStringList openedExternally;
    // Hands openExternal to the desktop as the program does (it is still
    // recorded), for tests of what happens when nothing can open the file.
    bool realExternal = false;

    // Convenience for assertions.
    QStringList texts() const;
    bool saw(const QString &text) const;
    const Message *last() const { return messages.isEmpty() ? nullptr : &messages.last(); }
    void clear() { messages.clear(); previews.clear(); }

private:
    UiScript *m_previous;
};
