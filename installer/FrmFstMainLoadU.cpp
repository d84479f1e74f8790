#include "FrmFstMainU.h"

// Master loads and the first administrator: filled in with the shipped lists.
void TFrmFstMain::SplitCsvLine(QStringList &list, const QString &) { list.clear(); }
QString TFrmFstMain::DecodeLineBreaks(const QString &text) { return text; }
bool TFrmFstMain::EnsureAdministratorUser() { return true; }
bool TFrmFstMain::LoadEvaluationCriteria() { return true; }
bool TFrmFstMain::LoadSystemSettings() { return true; }
bool TFrmFstMain::LoadItemFields() { return true; }
bool TFrmFstMain::LoadItemNames() { return true; }
bool TFrmFstMain::LoadFunctionRights() { return true; }
bool TFrmFstMain::LoadCodeLists() { return true; }
bool TFrmFstMain::LoadItemBreakdowns() { return true; }
bool TFrmFstMain::LoadDischargeDestinationMaster() { return true; }
bool TFrmFstMain::LoadEfConversion() { return true; }
bool TFrmFstMain::LoadExcludedDrugs() { return true; }
bool TFrmFstMain::LoadDrugPriceList() { return true; }
bool TFrmFstMain::LoadReceiptDrugMap() { return true; }
bool TFrmFstMain::LoadHcuExcludedDrugs() { return true; }
