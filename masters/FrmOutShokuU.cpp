/*
 * Sets up the shared people output dialog for staff, with captions, file names and the staff field
 * set. Only the CSV lines come from staffstore.
 */
#include "FrmOutShokuU.h"

TFrmOutShoku::TFrmOutShoku(QWidget *owner)
    : TFrmOutPeople({QStringLiteral("FrmOutShoku"), QStringLiteral("職員情報　出力"),
                     QStringLiteral("出力したい職員情報の条件を指定してください。"), QStringLiteral("職員コード"),
                     QStringLiteral("職員かな"), QStringLiteral(" 職 員 情 報 一 覧"), QStringLiteral("　　職員ＣＤ："),
                     QStringLiteral("職員ＣＤ"), QStringLiteral("職員情報出力"), QStringLiteral("職員情報CSV.csv"),
                     QStringLiteral("職員情報CSV (*.csv)"), &people::kStaff},
                    owner)
{
}
