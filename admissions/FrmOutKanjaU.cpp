/*
 * Builds the patient output screen by giving the shared people-list base its patient captions,
 * page and CSV texts, and the patients table.
 */
#include "FrmOutKanjaU.h"

// The values must follow the field order of TPeopleOutSpec, or a text lands in the wrong caption,
// title or file name.
TFrmOutKanja::TFrmOutKanja(QWidget *owner)
    : TFrmOutPeople({QStringLiteral("FrmOutKanja"), QStringLiteral("患者情報　出力"),
                     QStringLiteral("出力したい患者情報の条件を指定してください。"), QStringLiteral("患者番号"),
                     QStringLiteral("患者かな"), QStringLiteral(" 患 者 情 報 一 覧"), QStringLiteral("　　ID："),
                     QStringLiteral("ID"), QStringLiteral("患者情報出力"), QStringLiteral("患者情報CSV.csv"),
                     QStringLiteral("患者情報CSV (*.csv)"), &people::kPatients},
                    owner)
{
}
