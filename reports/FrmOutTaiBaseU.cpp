/*
 * Builds the condition rows the discharge reports share, in this order: the kind list, the period,
 * ward and department, then the exclusion box. A subclass adds its own rows after these, then
 * calls buildNote and buildButtons.
 */
#include "FrmOutTaiBaseU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TFrmOutTaiBase::TFrmOutTaiBase(QWidget *owner, const QString &title, const QString &explanation)
    : TFrmReportDlg(owner, title, explanation)
{
    cmbBKSYU = new QComboBox(Panel2);
    cmbBKSYU->setObjectName(QStringLiteral("cmbBKSYU"));
    cmbBKSYU->addItems({QStringLiteral("全て"), QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"),
                        QStringLiteral("地域包括ケア"), QStringLiteral("回復期リハ"), QStringLiteral("療養"),
                        QStringLiteral("療養(在宅復帰機能強化加算届出あり)")});
    // Index 0 is "全て" and the default is 1, the general kind. Conditions passes the raw index on
    // as kindItem.
    cmbBKSYU->setCurrentIndex(1);
    m_grid->addWidget(new QLabel(QStringLiteral("評価種別"), Panel2), m_row, 0);
    m_grid->addWidget(cmbBKSYU, m_row++, 1);
    buildPeriod();
    buildWardDept();
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者は出力しない場合チェック"), true);
}

void TFrmOutTaiBase::buildNote()
{
    lblNote = new QLabel(QStringLiteral("※評価種別・病棟・診療科は退院時点のものです"), Panel2);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    m_grid->addWidget(lblNote, m_row++, 0, 1, 3);
}

void TFrmOutTaiBase::InitCommon()
{
    SetUpPrinter(poPortrait);
    FillDeptCombo();
    FillWardCombo();
}

TTaiCond TFrmOutTaiBase::Conditions() const
{
    TTaiCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.kindItem = cmbBKSYU->currentIndex();
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.jogai = cbJogai->isChecked();
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutTaiBase::CheckPeriod(rpt::TMasterPeriod *version)
{
    // On a rejected period the callback moves focus to the start date. The screen title also
    // serves as the message caption.
    return rpt::CheckDestinationPeriod(*ADOQ, FromDate(), ToDate(), FstrTitle, rpt::DestinationOrderMessage(),
                                       [this] { dtpFDte->setFocus(); }, this, version);
}
