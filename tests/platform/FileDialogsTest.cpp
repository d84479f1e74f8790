// File dialogs start in the folder last used for their kind of file, else in
// the user's documents folder, never in the program's working folder: the
// rule as a table through the UiScript, and the real dialogs of the preview's
// PDF and of a CSV export. The real dialog is Qt's own, in Japanese.

#include "IniFile.h"
#include "print/PreviewWindow.h"
#include "print/plPrev.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A home with a documents folder and a working folder of its own (the
// checkout the program was started from) for one test.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldHome = qgetenv("HOME");
        oldCwd = QDir::currentPath();
        home = tmp.filePath(QStringLiteral("home"));
        docs = home + QStringLiteral("/Documents");
        work = tmp.filePath(QStringLiteral("checkout"));
        QDir().mkpath(docs);
        QDir().mkpath(work);
        qputenv("HOME", QFile::encodeName(home));
        QDir::setCurrent(work);
        InitAppPath();
        ASSERT_TRUE(EnsureAppFolder());
        QFile::remove(IniFileName());
    }
    void TearDown() override
    {
        QDir::setCurrent(oldCwd);
        qputenv("HOME", oldHome);
        QFile::remove(IniFileName());
        QFile::remove(GetAppDataFolder() + QStringLiteral("/user-dirs.dirs"));
    }
    QString folder(const QString &name)
    {
        const QString p = tmp.filePath(name);
        QDir().mkpath(p);
        return p;
    }

    QTemporaryDir tmp;
    QByteArray oldHome;
    QString oldCwd, home, docs, work;
};

// Runs `act` on the real file dialog once it is shown, then lets `call`
// return.
struct DialogDriver {
    QString startFolder;
    QString proposed;
    void run(const std::function<void()> &call, const std::function<void(QFileDialog *)> &act)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            poll.stop();
            startFolder = d->directory().absolutePath();
            proposed = d->selectedFiles().value(0);
            act(d);
        });
        poll.start();
        call();
        poll.stop();
    }
};

}  // namespace

TEST_F(FileDialogs, StartFolderRule)
{
    UiScript ui;
    const QString a = folder(QStringLiteral("csv-out"));
    const QString b = folder(QStringLiteral("pdf-out"));
    struct Case {
        const char *name;
        std::function<QString()> open;  // shows one dialog (answered by the script)
        QString start;
    };
    auto save = [](Ui::FileKind k, const QString &dir, const QString &answer = QString()) {
        return [k, dir, answer] {
            UiScript::current()->fileNames.enqueue(answer);
            return Ui::saveFileName(nullptr, k, QString(), dir, QString());
        };
    };
    const Case cases[] = {
        {"a proposed CSV name", save(Ui::FileKind::Csv, QStringLiteral("一覧.csv")), docs + QStringLiteral("/一覧.csv")},
        {"a relative path keeps its name only", save(Ui::FileKind::Csv, QStringLiteral("sub/x.csv")),
         docs + QStringLiteral("/x.csv")},
        {"a PDF name", save(Ui::FileKind::Pdf, QStringLiteral("集計.pdf")), docs + QStringLiteral("/集計.pdf")},
        {"no name", save(Ui::FileKind::ErrorLog, QString()), docs},
        {"a file the screen names", save(Ui::FileKind::Tool, a + QStringLiteral("/pg_dump")), a + QStringLiteral("/pg_dump")},
        {"a folder the screen names", save(Ui::FileKind::Backup, b), b},
        {"a path into a missing folder", save(Ui::FileKind::Tool, QStringLiteral("/no/such/folder/pg_dump")),
         docs + QStringLiteral("/pg_dump")},
        {"a CSV is chosen", save(Ui::FileKind::Csv, QStringLiteral("a.csv"), a + QStringLiteral("/a.csv")),
         docs + QStringLiteral("/a.csv")},
        {"the next CSV starts there", save(Ui::FileKind::Csv, QStringLiteral("b.csv")), a + QStringLiteral("/b.csv")},
        {"a PDF does not", save(Ui::FileKind::Pdf, QStringLiteral("c.pdf")), docs + QStringLiteral("/c.pdf")},
        {"nor an EF file",
         [] {
             UiScript::current()->fileNames.enqueue(QString());
             return Ui::openFileName(nullptr, Ui::FileKind::EfFile, QString(), QString(), QString());
         },
         docs},
        {"a folder chosen",
         [b] {
             UiScript::current()->fileNames.enqueue(b);
             return Ui::directoryName(nullptr, Ui::FileKind::Backup, QString(), QString());
         },
         docs},
        {"is where that kind starts next",
         [] {
             UiScript::current()->fileNames.enqueue(QString());
             return Ui::openFileName(nullptr, Ui::FileKind::Backup, QString(), QString(), QString());
         },
         b},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogStarts.clear();
        c.open();
        ASSERT_EQ(ui.dialogStarts.size(), 1);
        EXPECT_EQ(ui.dialogStarts[0], c.start);
        EXPECT_FALSE(ui.dialogStarts[0].startsWith(work));
    }

    // The folder last used is gone: the documents folder again.
    QDir(a).removeRecursively();
    ui.dialogStarts.clear();
    save(Ui::FileKind::Csv, QStringLiteral("d.csv"))();
    EXPECT_EQ(ui.dialogStarts.value(0), docs + QStringLiteral("/d.csv"));

    // The documents folder the desktop names (XDG user folders).
    const QString named = folder(QStringLiteral("home/文書"));
    QFile dirs(GetAppDataFolder() + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/\xE6\x96\x87\xE6\x9B\xB8\"\n");
    dirs.close();
    ui.dialogStarts.clear();
    save(Ui::FileKind::Pdf, QStringLiteral("e.pdf"))();
    EXPECT_EQ(ui.dialogStarts.value(0), named + QStringLiteral("/e.pdf"));

    // No documents folder at all: the home folder, still not the working one.
    QDir(named).removeRecursively();
    QDir(docs).removeRecursively();
    ui.dialogStarts.clear();
    save(Ui::FileKind::Pdf, QStringLiteral("f.pdf"))();
    EXPECT_EQ(ui.dialogStarts.value(0), home + QStringLiteral("/f.pdf"));
}

TEST_F(FileDialogs, RealDialogsOfThePreviewAndACsvStartInTheDocumentsFolder)
{
    TplPrev prev;
    prev.Title = QStringLiteral("病棟集計");
    prev.BeginDoc();
    prev.TextOut(100, 100, QStringLiteral("出力"));
    prev.EndDoc();
    TplPrevForm form(prev.Document());

    DialogDriver pdf;
    pdf.run([&] { form.bbtnPdfClick(); }, [](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(pdf.startFolder, docs);
    EXPECT_EQ(QFileInfo(pdf.proposed).fileName(), QStringLiteral("病棟集計.pdf"));

    // A report's CSV, as the reports propose it: a bare name.
    const QString out = folder(QStringLiteral("exports"));
    DialogDriver csv;
    QString chosen;
    csv.run([&] { chosen = Ui::saveFileName(nullptr, Ui::FileKind::Csv, QString(), QStringLiteral("病棟集計.csv"),
                                            QStringLiteral("CSVファイル (*.csv)")); },
            [&](QFileDialog *d) {
                d->selectFile(out + QStringLiteral("/病棟集計.csv"));
                QMetaObject::invokeMethod(d, "accept");
            });
    EXPECT_EQ(csv.startFolder, docs);
    EXPECT_EQ(QFileInfo(csv.proposed).fileName(), QStringLiteral("病棟集計.csv"));
    EXPECT_EQ(chosen, out + QStringLiteral("/病棟集計.csv"));

    // The next CSV starts where the last went; the PDF still in the documents.
    DialogDriver again;
    again.run([&] { Ui::saveFileName(nullptr, Ui::FileKind::Csv, QString(), QStringLiteral("x.csv"), QString()); },
              [](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(again.startFolder, out);
    DialogDriver pdf2;
    pdf2.run([&] { form.bbtnPdfClick(); }, [](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(pdf2.startFolder, docs);
}

// Whatever the desktop's language: Qt's own dialog (a desktop's dialog would
// speak the desktop's), its columns and buttons in Japanese.
TEST_F(FileDialogs, RealDialogSpeaksJapanese)
{
    Ui::prepareApplication();
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "qtbase_ja.qm is not installed";
    QStringList columns, buttons;
    bool own = false;
    DialogDriver driver;
    driver.run([&] { Ui::saveFileName(nullptr, Ui::FileKind::Csv, QString(), QStringLiteral("x.csv"), QString()); },
               [&](QFileDialog *d) {
                   own = d->testOption(QFileDialog::DontUseNativeDialog);
                   if (auto *tree = d->findChild<QTreeView *>())
                       for (int c = 0; c < tree->model()->columnCount(); ++c)
                           columns << tree->model()->headerData(c, Qt::Horizontal).toString();
                   for (QAbstractButton *b : d->findChildren<QPushButton *>())
                       buttons << b->text();
                   d->reject();
               });
    EXPECT_TRUE(own);
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0], QStringLiteral("名前"));
    EXPECT_EQ(columns[1], QStringLiteral("サイズ"));
    EXPECT_EQ(columns[3], QStringLiteral("更新日"));
    EXPECT_NE(columns[2], QStringLiteral("Type"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル"))) << buttons.join(QLatin1Char(' ')).toStdString();
}
