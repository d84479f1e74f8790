/*
 * Community-care units-per-day sheet: the shared units form in mode 0.
 */
#include "FrmOut50_3U.h"

TFrmOut50_3::TFrmOut50_3(QWidget *owner) : TFrmUnitsPerDay(owner, 0, QStringLiteral("様式５０の３記載用"))
{
    setObjectName(QStringLiteral("FrmOut50_3"));
}
