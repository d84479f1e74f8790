/*
 * Shows the lines of a caller's error log in an unwrapped text box and saves the box's current
 * text to a file the user picks. The text is loaded from FslErrLog at every show, so the pointer
 * must be set before showing; a null pointer shows an empty box. Saving encodes the whole text to
 * CP932 before writing, and the dialog closes after the save step whatever its outcome.
 */
#include "FrmDspErrLogU.h"

#include "Codec.h"
#include "FrmOBaseU.h"
#include "TextFile.h"
#include "ui/Ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDspErrLog::TFrmDspErrLog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmDspErrLog"));
    setWindowTitle(QStringLiteral("RIV2"));
    setFont(obase::screenFont(15));
    resize(640, 480);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    memErrLog = new QPlainTextEdit(this);
    memErrLog->setObjectName(QStringLiteral("memErrLog"));
    memErrLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memErrLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memErrLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    root->addWidget(memErrLog, 1);

    QHBoxLayout *bl = obase::buildBottomPanel(this, root, pnlBottom);
    bbtnLogSave = obase::bottomButton(QStringLiteral("　保　存"), "bbtnLogSave", QStringLiteral("エラーログを保存します。"),
                                      pnlBottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QStringLiteral("エラーログ画面を閉じます。"),
                                    pnlBottom);
    bl->addWidget(bbtnLogSave);
    bl->addWidget(bbtnClose);
    connect(bbtnLogSave, &QPushButton::clicked, this, &TFrmDspErrLog::bbtnLogSaveClick);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmDspErrLog::bbtnCloseClick);
}

void TFrmDspErrLog::FormShow()
{
    // Lines are joined with CR LF, and an empty list gives an empty box.
    memErrLog->setPlainText(FslErrLog ? FslErrLog->join(QStringLiteral("\r\n")) : QString());
}

void TFrmDspErrLog::showEvent(QShowEvent *e)
{
    // The text is loaded before the base class handles the show, so the box is filled when the
    // window appears.
    FormShow();
    QDialog::showEvent(e);
}

bool TFrmDspErrLog::SaveLog(const QString &fileName, const QStringList &lines, QString *error)
{
    // Encoding the whole text first means a character CP932 cannot hold stops the save before the
    // file is touched, and the message lists such characters.
    const codec::EncodeResult enc = codec::linesToCp932(lines);
    if (!enc.ok) {
        *error = QStringLiteral("保存できない文字が含まれています：") + enc.badChars;
        return false;
    }
    // A failed write names the file in the message.
    if (!textfile::writeWhole(fileName, enc.bytes)) {
        *error = QStringLiteral("エラーログを保存できませんでした。\n") + fileName;
        return false;
    }
    return true;
}

void TFrmDspErrLog::bbtnLogSaveClick()
{
    const QString fn = Ui::saveFileName(this, Ui::FileKind::ErrorLog, QStringLiteral("エラーログ保存"), QStringLiteral("ErrLog.txt"),
                                        QStringLiteral("エラーログ(*.txt)"));
    if (!fn.isEmpty()) {
        QString text = memErrLog->toPlainText();
        // The box separates lines with LF alone; splitting there lets SaveLog write its own line
        // ends, and an empty box writes no lines.
        QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        QString err;
        if (!SaveLog(fn, lines, &err))
            Ui::error(err);
    }
    // The button carries the cancel result: the viewer closes in any case.
    reject();
}

void TFrmDspErrLog::bbtnCloseClick() { accept(); }

void TFrmDspErrLog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        bbtnLogSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
