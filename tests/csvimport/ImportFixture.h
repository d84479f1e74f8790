#pragma once
// Small helpers of the CSV import tests: files written in a temporary
// folder, a settings file of its own per test, and an import dialog driven
// the way a user would (path, column choices, check boxes, 取込).

#include "Codec.h"
#include "CoreDbTest.h"
#include "FrmDspErrLogU.h"
#include "FrmImpBaseU.h"
#include "IniFile.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace csvtest {

class ImportTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        QFile::remove(IniFileName());
        ASSERT_TRUE(dir.isValid());
    }

    // Writes `bytes` as file `name` in the test's folder; returns its path.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Lines in CP932 with CR LF.
    QString writeCsv(const QString &name, const QStringList &lines)
    {
        const codec::EncodeResult r = codec::linesToCp932(lines);
        EXPECT_TRUE(r.ok);
        return writeBytes(name, r.bytes);
    }

    // Maps item i (0-based) to column cols[i]; opens the file first.
    static void choose(TFrmImpBase &d, const QString &path, const QVector<int> &cols, bool head = false)
    {
        d.edtPath->setText(path);
        d.edtPathExit();
        for (int i = 0; i < d.cmbFld.size(); ++i)
            d.cmbFld[i]->setCurrentIndex(i < cols.size() ? cols[i] : 0);
        d.cbHead->setChecked(head);
    }
    // Confirms and runs the import; the log viewer, when shown, is closed.
    bool run(TFrmImpBase &d)
    {
        ui.answers.enqueue(true);
        ui.onModal = [](QDialog *) { return 0; };
        const int before = int(ui.messages.size());
        d.bbtnUpdateClick();
        return ui.messages.size() > before && ui.messages.last().text == QStringLiteral("取込終了しました。");
    }

    QTemporaryDir dir;
    UiScript ui;
};

}  // namespace csvtest
