#include "FrmMntShokuU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "FrmOutShokuU.h"
#include "FrmReShokuU.h"
#include "FrmSrcShokuU.h"
#include "PeopleKit.h"
#include "UserStore.h"
#include "ui/Ui.h"
#include "widgets/ImeReading.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Main-menu button "職員情報メンテ".
RIV2_MAIN_MENU_SCREEN(bbtn03, MainMenuModal<TFrmMntShoku>());

namespace {
const QString kRIV2 = QStringLiteral("RIV2");
}

TFrmMntShoku::TFrmMntShoku(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntShoku"));
    setWindowTitle(QStringLiteral("職員メンテナンス"));
    setTitle(QStringLiteral("職員メンテナンス"));
    auto *root = new QVBoxLayout(pnlClient);

    auto *req = new QGroupBox(QStringLiteral("　必　須　項　目　"), pnlClient);
    auto *rg = new QGridLayout(req);
    nedtCD = new TNumberEdit(req);
    nedtCD->setObjectName(QStringLiteral("nedtCD"));
    sbSrc = new QPushButton(QStringLiteral("職員検索"), req);
    sbSrc->setObjectName(QStringLiteral("sbSrc"));
    sbSrc->setAutoDefault(false);
    shpSts = new QFrame(req);
    shpSts->setObjectName(QStringLiteral("shpSts"));
    shpSts->setFrameShape(QFrame::Box);
    auto *sl = new QHBoxLayout(shpSts);
    sl->setContentsMargins(2, 2, 2, 2);
    lblSts = new QLabel(shpSts);
    lblSts->setObjectName(QStringLiteral("lblSts"));
    lblSts->setAlignment(Qt::AlignCenter);
    lblSts->setAutoFillBackground(true);
    sl->addWidget(lblSts);
    edtKana = peoplekit::lineEdit(req, "edtKana", 50);
    edtKana->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    edtName = peoplekit::lineEdit(req, "edtName", 50);
    rgSex = new peoplekit::TRadioGroup(QStringLiteral("　性　別　"), {QStringLiteral("男性"), QStringLiteral("女性")}, 2, req);
    rgSex->setObjectName(QStringLiteral("rgSex"));
    rg->addWidget(peoplekit::caption(req, QStringLiteral("職員番号")), 0, 0);
    rg->addWidget(nedtCD, 0, 1);
    rg->addWidget(sbSrc, 0, 2);
    rg->addWidget(shpSts, 0, 3);
    rg->addWidget(peoplekit::caption(req, QStringLiteral("フリガナ")), 1, 0);
    rg->addWidget(edtKana, 1, 1, 1, 3);
    rg->addWidget(peoplekit::caption(req, QStringLiteral("氏　名")), 2, 0);
    rg->addWidget(edtName, 2, 1, 1, 3);
    rg->addWidget(rgSex, 3, 0, 1, 4);
    root->addWidget(req);

    auto *opt = new QGroupBox(QStringLiteral("　任　意　項　目　"), pnlClient);
    auto *og = new QGridLayout(opt);
    pdeBirth = new TplDateEdit(opt);
    pdeBirth->setObjectName(QStringLiteral("pdeBirth"));
    lblAGE = new QLabel(opt);
    lblAGE->setObjectName(QStringLiteral("lblAGE"));
    lblBIRTH = new QLabel(opt);
    lblBIRTH->setObjectName(QStringLiteral("lblBIRTH"));
    edtPost = peoplekit::lineEdit(opt, "edtPost", 10);
    edtPost->setPlaceholderText(QStringLiteral("(XXX-XXXX)"));
    edtAdr1 = peoplekit::lineEdit(opt, "edtAdr1", 50);
    edtAdr2 = peoplekit::lineEdit(opt, "edtAdr2", 50);
    edtTEL = peoplekit::lineEdit(opt, "edtTEL", 20);
    edtKeitai = peoplekit::lineEdit(opt, "edtKeitai", 20);
    edtFAX = peoplekit::lineEdit(opt, "edtFAX", 20);
    edtEMail = peoplekit::lineEdit(opt, "edtEMail", 50);
    edtBiko = peoplekit::lineEdit(opt, "edtBiko", 100);
    auto *birth = new QHBoxLayout;
    birth->addWidget(pdeBirth);
    birth->addWidget(lblAGE);
    birth->addWidget(peoplekit::caption(opt, QStringLiteral("才")));
    birth->addWidget(lblBIRTH, 1);
    og->addWidget(peoplekit::caption(opt, QStringLiteral("生年月日")), 0, 0);
    og->addLayout(birth, 0, 1, 1, 3);
    const struct {
        const char *cap;
        QLineEdit *e;
        int row, col;
    } rows[] = {{"郵便番号", edtPost, 1, 0}, {"住所１", edtAdr1, 2, 0},  {"住所２", edtAdr2, 3, 0},
                {"TEL", edtTEL, 4, 0},      {"携帯", edtKeitai, 4, 2}, {"FAX", edtFAX, 5, 0},
                {"Email", edtEMail, 5, 2},  {"備　考", edtBiko, 6, 0}};
    for (const auto &r : rows) {
        og->addWidget(peoplekit::caption(opt, QString::fromUtf8(r.cap)), r.row, r.col);
        const bool wide = r.e == edtAdr1 || r.e == edtAdr2 || r.e == edtBiko;
        og->addWidget(r.e, r.row, r.col + 1, 1, wide ? 3 : 1);
    }
    root->addWidget(opt);

    auto *btns = new QHBoxLayout;
    bbtnInsert = new QPushButton(QStringLiteral("　更　新"), pnlClient);
    bbtnInsert->setObjectName(QStringLiteral("bbtnInsert"));
    bbtnInsert->setAutoDefault(false);
    bbtnDelete = new QPushButton(QStringLiteral("　削　除"), pnlClient);
    bbtnDelete->setObjectName(QStringLiteral("bbtnDelete"));
    bbtnDelete->setAutoDefault(false);
    btns->addStretch(1);
    btns->addWidget(bbtnInsert);
    btns->addWidget(bbtnDelete);
    root->addLayout(btns);

    bbtnRe = obase::bottomButton(QStringLiteral("更新履歴"), "bbtnRe", QString(), pnlBottom);
    bbtnOut = obase::bottomButton(QStringLiteral("出力処理"), "bbtnOut", QString(), pnlBottom);
    if (auto *bl = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bl->insertWidget(0, bbtnOut);
        bl->insertWidget(0, bbtnRe);
        bl->insertStretch(0, 1);
    }

    // The reading arrives as the Windows input method handed it over: in
    // half-width katakana, as the staff search and the imports expect it.
    new widgets::TImeReadingFilter(edtName, edtKana,
                                   [](const QString &r) { return MapString(r, mapKatakana | mapHalfWidth); });
    connect(edtName, &QLineEdit::textChanged, this, &TFrmMntShoku::edtNameChange);
    nedtCD->installEventFilter(this);
    pdeBirth->installEventFilter(this);
    connect(sbSrc, &QPushButton::clicked, this, &TFrmMntShoku::sbSrcClick);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntShoku::bbtnInsertClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntShoku::bbtnDeleteClick);
    connect(bbtnRe, &QPushButton::clicked, this, &TFrmMntShoku::bbtnReClick);
    connect(bbtnOut, &QPushButton::clicked, this, &TFrmMntShoku::bbtnOutClick);
    resize(640, 560);
}

void TFrmMntShoku::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TFrmMntShoku::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == nedtCD)
            nedtCDExit();
        else if (o == pdeBirth)
            pdeBirthExit();
    }
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntShoku::FormShow()
{
    InitStaffScreen();
}

void TFrmMntShoku::InitStaffScreen()
{
    nedtCD->setValue(0);
    nedtCDExit();
    nedtCD->setFocus();
}

void TFrmMntShoku::nedtCDExit()
{
    try {
        LoadStaff(nedtCD->value());
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
}

void TFrmMntShoku::clearFields()
{
    for (QLineEdit *e : {edtName, edtKana, edtPost, edtAdr1, edtAdr2, edtTEL, edtKeitai, edtFAX, edtEMail, edtBiko})
        e->clear();
    rgSex->setItemIndex(0);
    pdeBirth->clearDate();
}

void TFrmMntShoku::LoadStaff(int code)
{
    shpSts->setVisible(code != 0);
    lblSts->setVisible(code != 0);
    db::Dataset d;
    const bool found = staffstore::FindCurrentStaff(dmMAIN->ADOCPOST, code, &d);
    bbtnDelete->setEnabled(found);
    if (!found) {
        lblSts->setText(QStringLiteral("新　規"));
        lblSts->setStyleSheet(QStringLiteral("color: white; background-color: blue;"));
        clearFields();
    } else {
        lblSts->setText(QStringLiteral("更　新"));
        lblSts->setStyleSheet(QStringLiteral("color: white; background-color: green;"));
        edtName->setText(d.asStr(QStringLiteral("SHONM")));
        edtKana->setText(d.asStr(QStringLiteral("SHOKNM")));  // after the name, which empties it when blank
        rgSex->setItemIndex(d.isNull(QStringLiteral("SEX")) ? -1 : d.asInt(QStringLiteral("SEX")));
        pdeBirth->setDate(d.isNull(QStringLiteral("BIRTH")) ? QDate() : d.asDateTime(QStringLiteral("BIRTH")).date());
        edtPost->setText(d.asStr(QStringLiteral("POSTCD")));
        edtAdr1->setText(d.asStr(QStringLiteral("ADR1")));
        edtAdr2->setText(d.asStr(QStringLiteral("ADR2")));
        edtTEL->setText(d.asStr(QStringLiteral("TEL")));
        edtKeitai->setText(d.asStr(QStringLiteral("KEITAI")));
        edtFAX->setText(d.asStr(QStringLiteral("FAX")));
        edtEMail->setText(d.asStr(QStringLiteral("MAIL")));
        edtBiko->setText(d.asStr(QStringLiteral("BIKO")));
    }
    ShowAge();
}

void TFrmMntShoku::ShowAge()
{
    if (pdeBirth->isEmpty()) {
        lblAGE->clear();
        lblBIRTH->clear();
        return;
    }
    const QDate b = pdeBirth->date();
    lblAGE->setText(QString::number(CalcAge(QDateTime(b, QTime(0, 0)), QDateTime::currentDateTime())));
    lblBIRTH->setText(jpera::format(b, QStringLiteral("yyyy/m/d (gge年m月d日)")));
}

void TFrmMntShoku::edtNameChange()
{
    if (edtName->text().isEmpty())
        edtKana->clear();
}

void TFrmMntShoku::sbSrcClick()
{
    std::unique_ptr<TFrmSrcShoku> f(new TFrmSrcShoku(this));
    if (Ui::execModal(f.get()) == QDialog::Accepted)
        nedtCD->setValue(f->FintCD);
    f.reset();
    nedtCDExit();
}

staffstore::TStaffInput TFrmMntShoku::input() const
{
    staffstore::TStaffInput in;
    in.SHOCD = nedtCD->value();
    in.SHOKNM = edtKana->text();
    in.SHONM = edtName->text();
    in.SEX = rgSex->itemIndex() < 0 ? 0 : rgSex->itemIndex();
    in.BIRTH = pdeBirth->date();
    in.POSTCD = edtPost->text();
    in.ADR1 = edtAdr1->text();
    in.ADR2 = edtAdr2->text();
    in.TEL = edtTEL->text();
    in.KEITAI = edtKeitai->text();
    in.FAX = edtFAX->text();
    in.MAIL = edtEMail->text();
    in.BIKO = edtBiko->text();
    return in;
}

bool TFrmMntShoku::ValidateStaffInput()
{
    if (nedtCD->value() == 0) {
        Ui::warn(QStringLiteral("職員コードが未入力です。"), kRIV2, this);
        nedtCD->setFocus();
        return false;
    }
    if (userstore::IsBlank(edtName->text())) {
        Ui::warn(QStringLiteral("氏名が未入力です。"), kRIV2, this);
        edtName->setFocus();
        return false;
    }
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kRIV2, this);
}

bool TFrmMntShoku::StaffChanged()
{
    return staffstore::StaffChanged(dmMAIN->ADOCPOST, input());
}

bool TFrmMntShoku::SaveStaff()
{
    try {
        staffstore::SaveStaff(dmMAIN->ADOCPOST, input(), gstrUserID);
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("更新に失敗しました。"), kRIV2, this);
        return false;
    }
}

void TFrmMntShoku::bbtnInsertClick()
{
    try {
        if (ValidateStaffInput() && StaffChanged() && SaveStaff())
            nedtCDExit();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
    nedtCD->setFocus();
}

bool TFrmMntShoku::ConfirmStaffDelete()
{
    switch (staffstore::CheckStaffDelete(dmMAIN->ADOCPOST, nedtCD->value())) {
    case staffstore::TStaffDelete::NotFound:
        Ui::warn(QStringLiteral("存在しない職員コードです。"), kRIV2, this);
        return false;
    case staffstore::TStaffDelete::Evaluator:
        Ui::warn(QStringLiteral("評価入力データがあります。削除できません。"), kRIV2, this);
        return false;
    default:
        return Ui::confirm(QStringLiteral("削除します。\r\nよろしいですか？"), kRIV2, this);
    }
}

bool TFrmMntShoku::DeleteStaff(int code)
{
    try {
        staffstore::DeleteStaff(dmMAIN->ADOCPOST, code, gstrUserID);
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("削除に失敗しました。"), kRIV2, this);
        return false;
    }
}

void TFrmMntShoku::bbtnDeleteClick()
{
    try {
        if (!ConfirmStaffDelete())
            return;
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        return;
    }
    if (!DeleteStaff(nedtCD->value()))
        return;
    shpSts->hide();
    lblSts->hide();
    nedtCD->setValue(0);
    clearFields();
    bbtnDelete->setEnabled(false);
    nedtCD->setFocus();
}

void TFrmMntShoku::bbtnReClick()
{
    std::unique_ptr<TFrmReShoku> f(new TFrmReShoku(this));
    f->FintCD = nedtCD->value();
    Ui::execModal(f.get());
}

void TFrmMntShoku::bbtnOutClick()
{
    std::unique_ptr<TFrmOutShoku> f(new TFrmOutShoku(this));
    Ui::execModal(f.get());
}
