/*
 * Configures the shared people-history base for staff and binds nedtCD to the base's code edit.
 */
#include "FrmReShokuU.h"

TFrmReShoku::TFrmReShoku(QWidget *owner)
    : TFrmRePeople({QStringLiteral("FrmReShoku"), QStringLiteral("職員メンテナンス履歴"), "nedtCD",
                    QStringLiteral("職員コード"), QStringLiteral("職員CD"), &people::kStaff},
                   owner),
      nedtCD(codeEdit)
{
}
