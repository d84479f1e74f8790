/*
 * Keeps the program's version record and shows it in an about box. LoadVersionData fills the
 * global record from the build-time macros; GetProductVersion loads it on first use. TFrmVer lays
 * out the name, version, description and a mail link. On each show it reads FstrName and the
 * product version. Its event filter makes the mail label act like a link.
 */
#include "FrmVerU.h"

#include "FrmOBaseU.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#ifndef RIV2_VERSION
// Used when the build defines no version.
#define RIV2_VERSION "0.0.0"
#endif
// The deployment's support address for the mail link; empty opens a blank message.
#ifndef RIV2_SUPPORT_MAIL
#define RIV2_SUPPORT_MAIL ""
#endif

// Shared by every caller of GetProductVersion.
TEXEVersionData gVersionData;

void LoadVersionData()
{
    // The record is filled in a local copy and assigned whole, so no reader of gVersionData sees
    // it half filled.
    TEXEVersionData v;
    v.FileDescription = QStringLiteral("看護必要度管理システムＱＡＬ２");
    v.FileVersion = QStringLiteral(RIV2_VERSION);
    v.InternalName = QStringLiteral("prjRIV2");
    v.OriginalFileName = QStringLiteral("prjRIV2");
    v.ProductName = QStringLiteral("看護必要度管理システムＱＡＬ２");
    v.ProductVersion = QStringLiteral(RIV2_VERSION);
    gVersionData = v;
}

QString GetProductVersion()
{
    // An empty ProductVersion triggers a load, so the first call fills the record; with a version
    // defined as empty, every call loads again.
    if (gVersionData.ProductVersion.isEmpty())
        LoadVersionData();
    return gVersionData.ProductVersion;
}

// The address is appended to the "mailto:" scheme as it stands.
QString TFrmVer::supportMailUrl() { return QStringLiteral("mailto:") + QStringLiteral(RIV2_SUPPORT_MAIL); }

TFrmVer::TFrmVer(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmVer"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    // Only a close button in the caption, and the dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(obase::screenFont(12));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    // This style sheet also reaches the labels, which are QFrame subclasses; the style sheet set
    // on each label in the loop overrides the border.
    frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid gray; }"));
    auto *fl = new QVBoxLayout(frame);
    lblName = new QLabel(frame);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblVer = new QLabel(frame);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    for (QLabel *l : {lblName, lblVer}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background: white; border: none;"));
        fl->addWidget(l);
    }
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    root->addWidget(frame);

    auto *row = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A 32 px standard information icon from the current style.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblText = new QLabel(QStringLiteral("重症度、医療・看護必要度の評価と集計"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    row->addWidget(Image1);
    row->addWidget(lblText, 1);
    root->addLayout(row);

    auto *mail = new QHBoxLayout;
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    lblMail = new QLabel(QStringLiteral("不具合・ご質問等はこちらまで"), this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    mail->addWidget(Image2);
    mail->addWidget(lblMail, 1);
    root->addLayout(mail);
    // The dialog filters both widgets' events, so it sees hover on the label and clicks on the
    // label or the icon.
    Image2->installEventFilter(this);
    lblMail->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    root->addWidget(btnOK, 0, Qt::AlignCenter);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmVer::FormShow()
{
    // FstrName is read at show time, so the caller must set it before the dialog is shown.
    lblName->setText(FstrName);
    lblVer->setText(GetProductVersion());
}

void TFrmVer::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TFrmVer::lblMailClick() { Ui::openExternal(supportMailUrl()); }

bool TFrmVer::eventFilter(QObject *o, QEvent *e)
{
    // Entering the label saves its cursor, then shows a pointing hand and blue text.
    if (o == lblMail && e->type() == QEvent::Enter) {
        Save_Cursor = lblMail->cursor();
        lblMail->setCursor(Qt::PointingHandCursor);
        lblMail->setStyleSheet(QStringLiteral("color: blue;"));
    } else if (o == lblMail && e->type() == QEvent::Leave) {
        // Leaving restores the saved cursor and clears the label's style sheet.
        lblMail->setCursor(Save_Cursor);
        lblMail->setStyleSheet(QString());
    } else if ((o == lblMail || o == Image2) && e->type() == QEvent::MouseButtonRelease) {
        // A mouse release on the label or the icon opens the link; returning true stops the event
        // there.
        lblMailClick();
        return true;
    }
    // All other events go to the base class.
    return QDialog::eventFilter(o, e);
}
