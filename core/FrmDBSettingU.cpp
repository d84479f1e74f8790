#include "FrmDBSettingU.h"

#include "CommonU.h"
#include "FrmOBaseU.h"
#include "ui/Ui.h"
#include "widgets/FocusColor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QString TrimCtl(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

TFrmDBSetting::TFrmDBSetting(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmDBSetting"));
    setWindowTitle(QStringLiteral("データベース設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(obase::screenFont(15));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    edtSource = new QLineEdit(this);
    edtSource->setObjectName(QStringLiteral("edtSource"));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {edtSource, edtPass}) {
        e->setMaxLength(128);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setMinimumWidth(220);
        widgets::installFocusColor(e);
        e->installEventFilter(this);
    }
    auto *l1 = new QLabel(QStringLiteral("データソース名"), this);
    l1->setBuddy(edtSource);
    auto *l2 = new QLabel(QStringLiteral("DBパスワード"), this);
    l2->setBuddy(edtPass);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(edtSource, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(edtPass, 1, 1);
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("設　定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFocusPolicy(Qt::ClickFocus);
    // A focused "設　定" still presses on Enter.
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFrmDBSetting::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmDBSetting::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    QTimer::singleShot(0, this, &TFrmDBSetting::FormActivate);
}

void TFrmDBSetting::FormActivate()
{
    QCoreApplication::processEvents();
    edtSource->setFocus();
}

bool TFrmDBSetting::eventFilter(QObject *o, QEvent *e)
{
    // Enter in an edit moves on instead of accepting the dialog.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmDBSetting::keyPressEvent(QKeyEvent *e)
{
    // Esc does nothing here; Enter moves to the next control.
    if (e->key() == Qt::Key_Escape)
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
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
