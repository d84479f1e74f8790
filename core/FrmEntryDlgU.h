#pragma once
// The two small entry dialogs of the start (data source, login): a named
// edit and a password edit with their labels, then the OK and cancel
// buttons. Enter in an edit or on the form moves to the next control; Esc
// does nothing.

#include <QColor>
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmEntryDlg : public QDialog {
    Q_OBJECT
public:
    QLineEdit *edtPass;
    QPushButton *Button1;  // OK; the dialog connects it
    QPushButton *Button2;  // cancel: rejects

protected:
    struct Layout {
        const char *objectName;
        QString title;
        QColor background;
        const char *editName;  // objectName of the first edit
        QString editLabel;
        QString passLabel;
        int maxLength;
        int minWidth;
        QString okCaption;
        // Centred on the screen rather than on the owner.
        bool onScreen = false;
    };
    TFrmEntryDlg(QWidget *owner, const Layout &layout);

    // The first edit, named by the layout.
    QLineEdit *edtFirst;

    void keyPressEvent(QKeyEvent *e) override;
    // Takes its place on the owner or the screen, wholly visible, at every show.
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool m_onScreen = false;
};
