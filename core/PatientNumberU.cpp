/*
 * Builds the two widgets of a patient-number row: a numeric edit limited to 0 to 999999999 in nine
 * characters and fixed to `width` when positive, and a named search button.
 */
#include "PatientNumberU.h"

#include "widgets/NumberEdit.h"

#include <QToolButton>

TNumberEdit *PatientNumberEdit(QWidget *parent, int width)
{
    auto *e = new TNumberEdit(parent);
    e->setObjectName(QStringLiteral("nedtID"));
    e->setRange(0, 999999999);
    e->setMaxLength(9);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QToolButton *PatientSearchButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("患者検索"));
    return b;
}
