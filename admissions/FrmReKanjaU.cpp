/*
 * Patient history screen: the shared people-history base with patient captions, the patients
 * table, and nedtID pointing to the base's number edit.
 */
#include "FrmReKanjaU.h"

TFrmReKanja::TFrmReKanja(QWidget *owner)
    : TFrmRePeople({QStringLiteral("FrmReKanja"), QStringLiteral("患者メンテナンス履歴"), "nedtID",
                    QStringLiteral("患者番号"), QStringLiteral("患者番号"), &people::kPatients},
                   owner),
      nedtID(codeEdit)
{
}
