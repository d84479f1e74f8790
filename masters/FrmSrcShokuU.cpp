/*
 * Staff search dialog that returns a chosen staff code. The constructor builds the criteria
 * fields, the result grid and the OK and Cancel buttons. The first show runs a search with the
 * initial criteria. SearchStaff turns the fields into a TStaffSearch, replaces the grid's rows and
 * enables OK only when there is a result. Choosing a row with OK, or by activating it in the grid,
 * stores its SHOCD in FintCD and closes with Accepted.
 */
#include "FrmSrcShokuU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "PeopleKit.h"
#include "StaffStore.h"
#include "widgets/DBGridEx.h"
#include "widgets/ShadowLabel.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSrcShoku::TFrmSrcShoku(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmSrcShoku"));
    setWindowTitle(QStringLiteral("RIV2"));
    auto *root = new QVBoxLayout(this);
    slblTitle = new TShadowLabel(QStringLiteral("職員検索"), this);
    slblTitle->setObjectName(QStringLiteral("slblTitle"));
    root->addWidget(slblTitle);

    auto *g = new QGridLayout;
    edtName = peoplekit::lineEdit(this, "edtName", 50);
    edtTel = peoplekit::lineEdit(this, "edtTel", 20);
    edtAdr = peoplekit::lineEdit(this, "edtAdr", 120);
    cbBirth = new QCheckBox(QStringLiteral("生年月日を条件に使用する"), this);
    cbBirth->setObjectName(QStringLiteral("cbBirth"));
    dtpBirth = new TplDateEdit(this);
    dtpBirth->setObjectName(QStringLiteral("dtpBirth"));
    // The date starts disabled and follows the checkbox through cbBirthClick.
    dtpBirth->setEnabled(false);
    // Three choices, with 全て at index 0; SearchStaff subtracts one from the index.
    rdgSex = new peoplekit::TRadioGroup(QStringLiteral("　性　別　"),
                                        {QStringLiteral("全て"), QStringLiteral("男性"), QStringLiteral("女性")}, 3,
                                        this);
    rdgSex->setObjectName(QStringLiteral("rdgSex"));
    bbtnSrc = new QPushButton(QStringLiteral(" 絞込"), this);
    bbtnSrc->setObjectName(QStringLiteral("bbtnSrc"));
    // No button here is auto-default, so the dialog does not pick a button for Return, and
    // keyPressEvent can move the focus on instead.
    bbtnSrc->setAutoDefault(false);
    g->addWidget(peoplekit::caption(this, QStringLiteral("職員カナ")), 0, 0);
    g->addWidget(edtName, 0, 1);
    g->addWidget(peoplekit::caption(this, QStringLiteral("電話番号")), 0, 2);
    g->addWidget(edtTel, 0, 3);
    g->addWidget(peoplekit::caption(this, QStringLiteral("住　　所")), 1, 0);
    g->addWidget(edtAdr, 1, 1, 1, 3);
    g->addWidget(cbBirth, 2, 0, 1, 2);
    g->addWidget(dtpBirth, 2, 2, 1, 2);
    g->addWidget(rdgSex, 3, 0, 1, 3);
    g->addWidget(bbtnSrc, 3, 3);
    root->addLayout(g);

    dbgMei = new TDBGridEx(this);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Toggle);
    const Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter, C = Qt::AlignCenter;
    QList<TGridColumn> cols{TGridColumn(QStringLiteral("SHOCD"), QStringLiteral("職員CD"), 80, R),
                            TGridColumn(QStringLiteral("SHONM"), QStringLiteral("職員名")),
                            TGridColumn(QStringLiteral("SHOKNM"), QStringLiteral("カナ")),
                            TGridColumn(QStringLiteral("SEX"), QStringLiteral("性別"), 80, C),
                            TGridColumn(QStringLiteral("BIRTH"), QStringLiteral("生年月日")),
                            TGridColumn(QStringLiteral("POSTCD"), QStringLiteral("郵便番号")),
                            TGridColumn(QStringLiteral("ADR"), QStringLiteral("住所")),
                            TGridColumn(QStringLiteral("TEL"), QStringLiteral("電話番号")),
                            TGridColumn(QStringLiteral("KEITAI"), QStringLiteral("携帯番号"))};
    // SEX is shown through staffstore::SexLabel, and BIRTH as an era date, with a null birth date
    // left empty.
    cols[3].display = [](const QVariant &v) { return staffstore::SexLabel(v); };
    cols[4].display = [](const QVariant &v) {
        return v.isNull() ? QString() : peoplekit::EraDate(v.toDateTime().date());
    };
    dbgMei->setColumns(WithColumnForms(cols));
    root->addWidget(dbgMei, 1);

    auto *bl = new QHBoxLayout;
    bbtnOk = new QPushButton(QStringLiteral("OK"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setAutoDefault(false);
    bbtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    bbtnCancel->setAutoDefault(false);
    bl->addStretch(1);
    bl->addWidget(bbtnOk);
    bl->addWidget(bbtnCancel);
    root->addLayout(bl);

    // Nine shares, one for each column in the order of cols.
    peoplekit::installShareWidths(dbgMei, {0.10, 0.14, 0.11, 0.05, 0.13, 0.08, 0.16, 0.11, 0.12}, 21);
    connect(bbtnSrc, &QPushButton::clicked, this, &TFrmSrcShoku::bbtnSrcClick);
    connect(bbtnOk, &QPushButton::clicked, this, &TFrmSrcShoku::bbtnOkClick);
    // Cancel leaves FintCD unchanged.
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbBirth, &QCheckBox::toggled, this, &TFrmSrcShoku::cbBirthClick);
    // Activating a row in the grid behaves exactly like pressing OK.
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { bbtnOkClick(); });
    resize(900, 560);
}

void TFrmSrcShoku::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show runs the initial search; showing the dialog again keeps the last result.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmSrcShoku::keyPressEvent(QKeyEvent *e)
{
    // Enter moves on, except in the list (which chooses) and on a button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton *>(focusWidget()) &&
        focusWidget() != dbgMei) {
        focusNextChild();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmSrcShoku::FormShow()
{
    InitStaffSearch();
}

void TFrmSrcShoku::InitStaffSearch()
{
    dbgMei->clearSort();
    SearchStaff();
    if (!list().isEmpty() && dbgMei->sortColumn() < 0)
        dbgMei->titleClick(0);
}

const db::Dataset &TFrmSrcShoku::list() const
{
    return dbgMei->gridModel()->dataset();
}

void TFrmSrcShoku::SearchStaff()
{
    staffstore::TStaffSearch f;
    f.kana = edtName->text();
    f.tel = edtTel->text();
    f.adr = edtAdr->text();
    f.useBirth = cbBirth->isChecked();
    f.birth = dtpBirth->date();
    // Maps the index to the filter value: 全て 0 becomes -1, 男性 1 becomes 0, 女性 2 becomes 1.
    f.sex = rdgSex->itemIndex() - 1;
    db::Dataset d;
    {
        // The wait cursor covers only the query and is restored before the grid is refilled.
        evalform::WaitCursor wait;
        d = staffstore::SearchStaff(dmMAIN->ADOCPOST, f);
    }
    dbgMei->setDataset(d);
    // With an empty result, OK stays disabled, so there is no row to choose.
    bbtnOk->setEnabled(!d.isEmpty());
    if (!d.isEmpty()) {
        // The first-column sort is applied only when no sort is set, so a sort the user picked
        // survives later searches; the first row then becomes current.
        if (dbgMei->sortColumn() < 0)
            dbgMei->titleClick(0);
        dbgMei->setCurrentRecNo(0);
    }
}

void TFrmSrcShoku::bbtnSrcClick()
{
    SearchStaff();
    // Focus moves to the list, where Enter chooses the current row.
    dbgMei->setFocus();
}

void TFrmSrcShoku::bbtnOkClick()
{
    const int r = dbgMei->currentRecNo();
    // Nothing happens without a current row, so FintCD keeps its earlier value.
    if (list().isEmpty() || r < 0)
        return;
    FintCD = list().value(r, QStringLiteral("SHOCD")).toInt();
    done(QDialog::Accepted);
}

void TFrmSrcShoku::cbBirthClick()
{
    dtpBirth->setEnabled(cbBirth->isChecked());
}
