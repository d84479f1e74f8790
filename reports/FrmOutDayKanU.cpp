/*
 * Daily evaluation list offering five kinds: fills the four hooks of the shared day-list dialog,
 * loading into aryOut and using its lines for the count, the CSV and the drawing.
 */
#include "FrmOutDayKanU.h"

#include "FrmMainMenuU.h"

RIV2_MAIN_MENU_SCREEN(bbtn12, MainMenuModal<TFrmOutDayKan>());

TFrmOutDayKan::TFrmOutDayKan(QWidget *owner)
    : TFrmDayListDlg(owner, "FrmOutDayKan", 5, QStringLiteral("日別患者評価一覧出力"))
{
}

void TFrmOutDayKan::load(db::Query &q, const TDayKanCond &c) { LoadDayEvaluations(q, c, aryOut); }

qsizetype TFrmOutDayKan::lineCount() const { return aryOut.lines.size(); }

QStringList TFrmOutDayKan::csvLines(const TDayKanCond &c) const { return DayListCsvLines(aryOut, c); }

void TFrmOutDayKan::draw(TplPrev &prev, const TDayKanCond &c, const QString &printTime) const
{
    DrawDayList(prev, aryOut, c, printTime);
}
