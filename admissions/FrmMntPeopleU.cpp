/*
 * Builds the shared person-maintenance form from a TPeopleFormSpec. A required group holds code,
 * search, status, reading, name and sex, an optional group holds contact fields, and the birth
 * date goes to whichever group spec.birthRequired picks. The subclass supplies FormShow, run on
 * the first show, and codeExit, run when the code field is left. showCurrent then loads the code's
 * current version from the spec's table into the fields, and person() reads them back into a
 * TPersonInput. Typing a name fills the reading through an input-method filter, and clearing the
 * name clears the reading.
 */
#include "FrmMntPeopleU.h"

#include "CommonU.h"
#include "PeopleKit.h"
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

// m_table refers to *spec.table, so that table description must outlive the form; the name and
// reading column names are taken from it.
TFrmMntPeople::TFrmMntPeople(const TPeopleFormSpec &spec, QWidget *owner) : TFrmOBase(owner), m_table(*spec.table)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setTitle(spec.title);
    auto *root = new QVBoxLayout(pnlClient);

    auto *req = new QGroupBox(QStringLiteral("　必　須　項　目　"), pnlClient);
    auto *rg = new QGridLayout(req);
    codeEdit = new TNumberEdit(req);
    codeEdit->setObjectName(QString::fromLatin1(spec.codeName));
    codeEdit->setToolTip(spec.codeHint);
    sbSrc = new QPushButton(spec.searchCaption, req);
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
    edtKana->setToolTip(spec.kanaHint);
    edtName = peoplekit::lineEdit(req, "edtName", 50);
    edtName->setToolTip(spec.nameHint);
    rgSex = new peoplekit::TRadioGroup(QStringLiteral("　性　別　"), {QStringLiteral("男性"), QStringLiteral("女性")}, 2, req);
    rgSex->setObjectName(QStringLiteral("rgSex"));
    rg->addWidget(peoplekit::caption(req, spec.codeCaption), 0, 0);
    rg->addWidget(codeEdit, 0, 1);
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
    // With birthRequired set, the date, age and era labels are parented to and laid out in the
    // required group; otherwise they go in the optional one.
    QWidget *birthParent = spec.birthRequired ? req : opt;
    pdeBirth = new TplDateEdit(birthParent);
    pdeBirth->setObjectName(QStringLiteral("pdeBirth"));
    lblAGE = new QLabel(birthParent);
    lblAGE->setObjectName(QStringLiteral("lblAGE"));
    lblBIRTH = new QLabel(birthParent);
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
    birth->addWidget(peoplekit::caption(birthParent, QStringLiteral("才")));
    birth->addWidget(lblBIRTH, 1);
    if (spec.birthRequired) {
        rg->addWidget(peoplekit::caption(req, QStringLiteral("生年月日")), 4, 0);
        rg->addLayout(birth, 4, 1, 1, 3);
    } else {
        og->addWidget(peoplekit::caption(opt, QStringLiteral("生年月日")), 0, 0);
        og->addLayout(birth, 0, 1, 1, 3);
    }
    // Each entry gives a caption with the grid row and column of that caption, and its edit goes
    // one column to the right.
    const struct {
        const char *cap;
        QLineEdit *e;
        int row, col;
    } rows[] = {{"郵便番号", edtPost, 1, 0}, {"住所１", edtAdr1, 2, 0},  {"住所２", edtAdr2, 3, 0},
                {"TEL", edtTEL, 4, 0},      {"携帯", edtKeitai, 4, 2}, {"FAX", edtFAX, 5, 0},
                {"Email", edtEMail, 5, 2},  {"備　考", edtBiko, 6, 0}};
    for (const auto &r : rows) {
        og->addWidget(peoplekit::caption(opt, QString::fromUtf8(r.cap)), r.row, r.col);
        // The two address lines and the remarks span three columns and the rest take one, which
        // lets TEL and mobile share row 4 and FAX and Email share row 5.
        const bool wide = r.e == edtAdr1 || r.e == edtAdr2 || r.e == edtBiko;
        og->addWidget(r.e, r.row, r.col + 1, 1, wide ? 3 : 1);
    }
    root->addWidget(opt);

    buttonRow = new QHBoxLayout;
    bbtnInsert = new QPushButton(QStringLiteral("　更　新"), pnlClient);
    bbtnInsert->setObjectName(QStringLiteral("bbtnInsert"));
    bbtnInsert->setAutoDefault(false);
    bbtnDelete = new QPushButton(QStringLiteral("　削　除"), pnlClient);
    bbtnDelete->setObjectName(QStringLiteral("bbtnDelete"));
    bbtnDelete->setAutoDefault(false);
    buttonRow->addStretch(1);
    buttonRow->addWidget(bbtnInsert);
    buttonRow->addWidget(bbtnDelete);
    root->addLayout(buttonRow);

    bbtnRe = obase::bottomButton(QStringLiteral("更新履歴"), "bbtnRe", QString(), pnlBottom);
    bbtnOut = obase::bottomButton(QStringLiteral("出力処理"), "bbtnOut", QString(), pnlBottom);
    // Each insert at position 0 goes before the previous one, so the bar reads stretch, update
    // history, output, then whatever the base had placed. Without a horizontal layout the two
    // buttons are not placed at all.
    if (auto *bl = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bl->insertWidget(0, bbtnOut);
        bl->insertWidget(0, bbtnRe);
        bl->insertStretch(0, 1);
    }

    // The reading arrives as the Windows input method handed it over: in
    // half-width katakana, as the searches and the imports expect it.
    new widgets::TImeReadingFilter(edtName, edtKana,
                                   [](const QString &r) { return MapString(r, mapKatakana | mapHalfWidth); });
    connect(edtName, &QLineEdit::textChanged, this, &TFrmMntPeople::edtNameChange);
    // codeExit is virtual, so each subclass decides what leaving the code field loads.
    connect(codeEdit, &TNumberEdit::exited, this, [this] { codeExit(); });
    connect(pdeBirth, &TplDateEdit::exited, this, &TFrmMntPeople::pdeBirthExit);
    resize(640, 560);
}

void TFrmMntPeople::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // FormShow runs once, on the first show only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Used for a code with no current version: text fields and birth date are emptied and sex is reset
// to the first option.
void TFrmMntPeople::clearFields()
{
    for (QLineEdit *e : {edtName, edtKana, edtPost, edtAdr1, edtAdr2, edtTEL, edtKeitai, edtFAX, edtEMail, edtBiko})
        e->clear();
    rgSex->setItemIndex(0);
    pdeBirth->clearDate();
}

bool TFrmMntPeople::showCurrent(int code)
{
    // The status frame is hidden for a code of 0.
    shpSts->setVisible(code != 0);
    lblSts->setVisible(code != 0);
    db::Dataset d;
    const bool found = people::FindCurrentPerson(dmMAIN->ADOCPOST, m_table, code, &d);
    // Delete is offered only when a current version exists.
    bbtnDelete->setEnabled(found);
    if (!found) {
        lblSts->setText(QStringLiteral("新　規"));
        lblSts->setStyleSheet(QStringLiteral("color: white; background-color: blue;"));
        clearFields();
    } else {
        lblSts->setText(QStringLiteral("更　新"));
        lblSts->setStyleSheet(QStringLiteral("color: white; background-color: green;"));
        edtName->setText(d.asStr(QString::fromLatin1(m_table.name)));
        edtKana->setText(d.asStr(QString::fromLatin1(m_table.kana)));  // after the name, which empties it when blank
        // A null SEX shows as no selection (-1), which person() later reads back as 0.
        rgSex->setItemIndex(d.isNull(QStringLiteral("SEX")) ? -1 : d.asInt(QStringLiteral("SEX")));
        // A null BIRTH becomes an empty date, which ShowAge treats as no age.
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
    // Runs in both branches, so the age labels always match the loaded or cleared date.
    ShowAge();
    return found;
}

void TFrmMntPeople::ShowAge()
{
    if (pdeBirth->isEmpty()) {
        lblAGE->clear();
        lblBIRTH->clear();
        return;
    }
    const QDate b = pdeBirth->date();
    // Age counts from midnight of the birth date to the local clock, not server time. The second
    // label shows the date again with a Japanese era via jpera::format.
    lblAGE->setText(QString::number(CalcAge(QDateTime(b, QTime(0, 0)), QDateTime::currentDateTime())));
    lblBIRTH->setText(jpera::format(b, QStringLiteral("yyyy/m/d (gge年m月d日)")));
}

void TFrmMntPeople::edtNameChange()
{
    // Only an emptied name clears the reading; other edits leave it to the input-method filter.
    if (edtName->text().isEmpty())
        edtKana->clear();
}

people::TPersonInput TFrmMntPeople::person() const
{
    people::TPersonInput in;
    in.code = codeEdit->value();
    in.kana = edtKana->text();
    in.name = edtName->text();
    // No selection (-1) is stored as 0, the first option.
    in.sex = rgSex->itemIndex() < 0 ? 0 : rgSex->itemIndex();
    in.birth = pdeBirth->date();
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
