#pragma once
// Base forms of the client's screens. Both have the title strip pnlTop with
// slblTitle, see every key first (key preview): Esc closes the form, Enter
// moves the focus to the next control except inside a plain memo
// (QPlainTextEdit), where it breaks the line. A focused push button still
// clicks on Enter, and a control whose property "handlesEnter" is true
// (e.g. a list that confirms with Enter) gets the key itself.
// TFrmOBaseDlg: dialogs, lists and reports. TFrmOBase: working screens with a
// bottom panel pnlBottom and the close button bbtnClose.

#include "widgets/ShadowLabel.h"

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QVBoxLayout;

namespace obase {
// Installs the Esc/Enter rules on `form`; used by both base forms.
void installKeyRules(QDialog *form);
// Applies the rules to one key of `form`; true when the key was used.
bool handleKey(QDialog *form, QKeyEvent *e);
// The client's screen font "ＭＳ Ｐゴシック" of `pixels` pixels.
QFont screenFont(int pixels = 15);
// The bottom button strip pnlBottom, added to `root`; returns its layout,
// where the buttons go right-aligned.
QHBoxLayout *buildBottomPanel(QDialog *form, QVBoxLayout *root, QFrame *&pnlBottom);
// A button of the bottom strip (105 x 35, wider where its caption needs
// more; never the default button).
QPushButton *bottomButton(const QString &caption, const char *name, const QString &toolTip, QWidget *parent);
}  // namespace obase

class TFrmOBaseDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOBaseDlg(QWidget *owner = nullptr);

    QFrame *pnlTop;
    TShadowLabel *slblTitle;
    // The area below the title strip where a screen builds its controls.
    QWidget *pnlClient;

    void setTitle(const QString &t);
    // Esc closes the form; true when the key was used.
    bool FormKeyDown(QKeyEvent *e);
    // Enter moves to the next control unless the focus is in a memo.
    bool FormKeyPress(QKeyEvent *e);

protected:
    QVBoxLayout *rootLayout;
};

class TFrmOBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOBase(QWidget *owner = nullptr);

    QFrame *pnlTop;
    TShadowLabel *slblTitle;
    QWidget *pnlClient;
    QFrame *pnlBottom;
    QPushButton *bbtnClose;

    void setTitle(const QString &t);
    bool FormKeyDown(QKeyEvent *e);
    bool FormKeyPress(QKeyEvent *e);
    // Closes the form; screens reuse it for their own close buttons.
    void bbtnCloseClick();

protected:
    QVBoxLayout *rootLayout;
};
