/*
 * Runs the data-source dialog on the shared entry-dialog layout. It refuses an empty source name
 * or password, counting blanks and control characters as empty, and keeps the typed texts in
 * FSource and FPass. ShowDBSetting copies them to the global settings only when the dialog is
 * accepted.
 */
#include "FrmDBSettingU.h"

#include "CommonU.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Every character at or below U+0020 counts as blank, so tabs and line ends go too but full-width
// spaces stay; "\t ab \r" gives "ab".
QString TrimCtl(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

TFrmDBSetting::TFrmDBSetting(QWidget *owner)
    : TFrmEntryDlg(owner, Layout{"FrmDBSetting", QStringLiteral("データベース設定"), QColor(255, 251, 240), "edtSource",
                                 QStringLiteral("データソース名"), QStringLiteral("DBパスワード"), 128, 220,
                                 QStringLiteral("設　定")}),
      edtSource(edtFirst)
{
    connect(Button1, &QPushButton::clicked, this, &TFrmDBSetting::Button1Click);
}

void TFrmDBSetting::showEvent(QShowEvent *e)
{
    TFrmEntryDlg::showEvent(e);
    // The zero-delay timer sets the focus only after the show has been handled.
    QTimer::singleShot(0, this, &TFrmDBSetting::FormActivate);
}

void TFrmDBSetting::FormActivate()
{
    QCoreApplication::processEvents();
    edtSource->setFocus();
}

void TFrmDBSetting::Button1Click()
{
    // The settings file is written right after; its folder must exist.
    EnsureAppFolder();
    QCoreApplication::processEvents();
    if (TrimCtl(edtSource->text()).isEmpty()) {
        Ui::plain(QStringLiteral("データソースが未設定です。"), this);
        edtSource->setFocus();
        return;
    }
    if (TrimCtl(edtPass->text()).isEmpty()) {
        Ui::plain(QStringLiteral("パスワードが未設定です。"), this);
        edtPass->setFocus();
        return;
    }
    // The untrimmed texts are kept; the trim only decides whether anything was typed.
    FSource = edtSource->text();
    FPass = edtPass->text();
    accept();
}

bool ShowDBSetting()
{
    TFrmDBSetting f;
    if (Ui::execModal(&f) != QDialog::Accepted)
        return false;
    gstrDBSource = f.FSource;
    gstrDBPass = f.FPass;
    return true;
}
