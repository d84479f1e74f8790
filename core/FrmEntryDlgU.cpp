/*
 * Builds the shared layout of the two entry dialogs from a Layout value: two edits with the same
 * length limit and width and input methods off, their buddy labels, and OK and cancel buttons. The
 * size is fixed before the first show. Subclasses connect Button1 themselves, while Button2
 * rejects. Enter is caught both by the event filter on the edits and by keyPressEvent for the rest
 * of the form, and both move the focus onward, so QDialog's own Enter handling never runs.
 */
#include "FrmEntryDlgU.h"

#include "FrmOBaseU.h"
#include "ui/Ui.h"
#include "widgets/FocusColor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

}  // namespace

TFrmEntryDlg::TFrmEntryDlg(QWidget *owner, const Layout &l) : QDialog(owner), m_onScreen(l.onScreen)
{
    setObjectName(QString::fromLatin1(l.objectName));
    setWindowTitle(l.title);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(obase::screenFont(15));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, l.background);
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    // A fixed dialog: its size follows its contents, whatever the window manager does.
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto *grid = new QGridLayout;
    edtFirst = new QLineEdit(this);
    edtFirst->setObjectName(QString::fromLatin1(l.editName));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {edtFirst, edtPass}) {
        e->setMaxLength(l.maxLength);
        // With input methods off, both edits take keys as typed, without composition.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setMinimumWidth(l.minWidth);
        // The dialog filters the edits' events, so Enter in them reaches eventFilter before the
        // edit.
        e->installEventFilter(this);
    }
    widgets::installFormFocusColor(this);
    auto *l1 = new QLabel(l.editLabel, this);
    l1->setBuddy(edtFirst);
    auto *l2 = new QLabel(l.passLabel, this);
    l2->setBuddy(edtPass);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(edtFirst, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(edtPass, 1, 1);
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(l.okCaption, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // A focused OK button still presses on Enter.
    Button1->setAutoDefault(true);
    Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Click focus only takes cancel out of the focus chain, so Enter in the password edit moves to
    // OK, not to cancel.
    Button2->setFocusPolicy(Qt::ClickFocus);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Fix the size now: the login works (and pumps events) inside its show.
    root->activate();
}

void TFrmEntryDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A null parent centres the dialog on the screen.
    Ui::placeCentred(this, m_onScreen ? nullptr : parentWidget());
}

bool TFrmEntryDlg::eventFilter(QObject *o, QEvent *e)
{
    // Enter in an edit moves on instead of accepting the dialog.
    if (e->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(e))) {
        focusNextChild();
        // Returning true keeps the key from the edit and from the dialog.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TFrmEntryDlg::keyPressEvent(QKeyEvent *e)
{
    // Esc is swallowed, so only cancel or the title-bar close button ends the dialog without OK.
    if (e->key() == Qt::Key_Escape)
        return;
    if (isEnter(e)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
